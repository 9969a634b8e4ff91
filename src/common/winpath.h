#pragma once
// Windows path texts: joining, components, parents. Pure text work; nothing
// here asks the file system.

#include <optional>
#include <string>
#include <string_view>

namespace vornel {

bool is_separator(wchar_t c);

// One '\' between folder and name; none when the folder is empty, already ends
// with a separator, or is a bare drive such as "C:".
std::wstring join_path(std::wstring_view folder, std::wstring_view name);

// The final named part of a path, trailing separators ignored; none for a
// root, a drive or share prefix alone, or a path that ends in "..".
std::optional<std::wstring> file_name(std::wstring_view path);

// The path without its last component; none when nothing but a prefix
// (drive, share) and a root is left, that is when there is no last component.
std::optional<std::wstring> parent_path(std::wstring_view path);

// The file stem: the name before its last '.', the whole name when it has no
// '.' or when its only '.' is its first character.
std::wstring file_stem(std::wstring_view name);

// The same path with its last extension replaced by "tmp" ("x.exe" -> "x.tmp",
// "x" -> "x.tmp").
std::wstring with_tmp_extension(std::wstring_view path);

}  // namespace vornel
