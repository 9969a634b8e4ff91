#pragma once
// The per-user uninstall entry and what later runs read back from it.

#include <optional>
#include <string>

#include "common/result.h"

namespace vornel {

Status register_uninstall_entry(const std::wstring& dir);
std::optional<std::wstring> find_existing_install();
std::optional<std::wstring> read_installed_version();

}  // namespace vornel
