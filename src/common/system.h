#pragma once
// Small questions to the system that several parts ask.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/byte_buffer.h"
#include "common/error_text.h"

namespace vornel {

// The value of an environment variable; none when it is not set (an empty
// value is a value).
std::optional<std::wstring> get_env(const wchar_t* name);

// Full path of the running program's own executable; none when the system
// gives none (the error code then goes to *error when asked for).
std::optional<std::wstring> own_executable_path(DWORD* error = nullptr);

// Attributes of what a path names, links followed; none when it cannot be
// examined (missing, access refused, ...). *error gets the code.
std::optional<DWORD> file_attributes(const std::wstring& path, DWORD* error = nullptr);

bool is_existing_file(const std::wstring& path);       // a regular file, links followed
bool is_existing_directory(const std::wstring& path);  // a folder, links followed

// The whole content of a file; none when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::wstring& path, DWORD* error = nullptr);
std::optional<ByteBuffer> read_file_buffer(const std::wstring& path, DWORD* error = nullptr);

// Creates or truncates the file and writes the whole content; none once it is
// written and closed. On a failure after the file was opened, the cut file is
// deleted: half a file is never what a caller wants left behind. A file that
// cannot be opened is left as it was.
std::optional<IoFailure> write_whole_file(const std::wstring& path, std::span<const std::uint8_t> content);

// The system's own folder (System32), where the programs this one starts are
// looked for by full path; none when the system gives none (*error gets the
// code when asked for).
std::optional<std::wstring> system_folder(DWORD* error = nullptr);

// The path made absolute against the current folder (GetFullPathNameW); none
// when the call fails.
std::optional<std::wstring> full_path_name(const std::wstring& path);

}  // namespace vornel
