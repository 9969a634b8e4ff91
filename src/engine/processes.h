#pragma once
// Processes the engine starts and never waits for: the application, and the
// command interpreter that deletes the uninstaller copy after it has exited.

#include <string>

#include "common/result.h"

namespace vornel {

Status launch_app(const std::wstring& dir);
void schedule_self_delete(const std::wstring& uninstaller, const std::wstring& dir);

}  // namespace vornel
