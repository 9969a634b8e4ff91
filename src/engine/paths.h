#pragma once
// Install folder rules, path comparison, file replacement and the French
// messages for failed file-system operations.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/error_text.h"
#include "common/result.h"

namespace vornel {

std::wstring default_install_dir();
std::wstring normalize_picked_folder(std::wstring folder);

std::string comparable_path(const std::wstring& path);
bool paths_equal(const std::wstring& a, const std::wstring& b);
bool is_running_from(const std::wstring& path);

UserMessage describe_io_error(const IoFailure& failure, std::string_view context, const std::wstring& folder);
UserMessage installer_read_error(const std::wstring& folder, const IoFailure& failure);
UserMessage installer_path_error(const IoFailure& failure);

Status write_file_atomically(const std::wstring& target, std::span<const std::uint8_t> content,
                             const std::wstring& folder);
Status check_replaceable(const std::wstring& exe, const std::wstring& folder);

// Sets or clears the read-only mark of the name itself, never of what a link
// points to: the name is opened as it stands and changed through that handle.
// Gives whether the mark was set before; none when the name cannot be opened
// or changed (*error then gets the code).
std::optional<bool> set_read_only_mark(const std::wstring& path, bool marked, DWORD* error = nullptr);

}  // namespace vornel
