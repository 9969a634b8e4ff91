#pragma once
// Processes the engine starts and never waits for: the application, and the
// command interpreter that deletes the uninstaller copy after it has exited.

#include <string>

#include "common/result.h"

namespace vornel {

Status launch_app(const std::wstring& dir);
void schedule_self_delete(const std::wstring& uninstaller, const std::wstring& dir);

// The argument text that schedule_self_delete gives cmd.exe, each path (the
// system's ping.exe, the copy, the folder) written so that the interpreter
// takes it literally; `delayed_expansion` says whether that interpreter will
// expand !name! (its registry setting).
std::wstring self_delete_arguments(const std::wstring& ping, const std::wstring& uninstaller, const std::wstring& dir,
                                  bool delayed_expansion);

}  // namespace vornel
