/*
 * Turns Windows error codes into UTF-8 text; where the system has no text for a code, or gives
 * ill-formed UTF-16, a fixed sentence carrying the number stands in.
 */
#include "common/error_text.h"

#include <string_view>

#include "common/text.h"

namespace vornel {

std::string system_message(DWORD code) {
    wchar_t buffer[2048];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   buffer, 2048, nullptr);
    if (n == 0) {
        // Saved before the strings are built, since later calls may overwrite the thread's last
        // error.
        const DWORD lookup = GetLastError();
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " + std::to_string(lookup) +
               ")";
    }
    std::wstring_view text(buffer, n);
    if (!is_valid_utf16(text)) {
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned invalid UTF-16)";
    }
    // System texts usually end in a line break, which would cut the suffix added by
    // win32_error_text off from its sentence.
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r' ||
                             text.back() == L'\n' || text.back() == L'\f'))
        text.remove_suffix(1);
    return to_utf8_lossy(text);
}

std::string error_text(const IoFailure& failure) {
    if (!failure.code) return failure.description;
    return win32_error_text(*failure.code);
}

std::string win32_error_text(DWORD code) {
    return system_message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace vornel
