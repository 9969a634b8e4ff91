#pragma once
// Text is UTF-8 inside the program and UTF-16 at the Windows edge; the
// conversions live here, lossy where a system text may be ill-formed.

#include <initializer_list>
#include <string>
#include <string_view>

namespace vornel {

// UTF-16 as the system gives it (paths, arguments, registry texts) to UTF-8;
// every unpaired surrogate becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view wide);

// UTF-8 to UTF-16 for the Windows edge; an invalid sequence becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// The same UTF-16 with every unpaired surrogate replaced by U+FFFD.
std::wstring replace_unpaired_surrogates(std::wstring_view wide);

// True when the text holds no unpaired surrogate.
bool is_valid_utf16(std::wstring_view wide);

// Bytes of unknown origin (a child's output) read as UTF-8; each invalid
// sequence becomes one U+FFFD, as the maximal-subpart rule says.
std::string decode_utf8_lossy(std::string_view bytes);

// One scalar value decoded at bytes[i] (i < bytes.size()). An ill-formed
// sequence gives valid false and the length of its maximal subpart, at least 1.
struct Utf8Unit {
    char32_t code;
    std::size_t length;
    bool valid;
};
Utf8Unit decode_utf8_at(std::string_view bytes, std::size_t i);

void append_utf8(std::string& out, char32_t code);

// Number of Unicode scalar values in a valid UTF-8 text, and its first n of them.
std::size_t count_code_points(std::string_view utf8);
std::string first_code_points(std::string_view utf8, std::size_t n);

// Fills each "{}" of a template, in order, with the next argument.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);
std::wstring fill(std::wstring_view pattern, std::initializer_list<std::wstring_view> args);

}  // namespace vornel
