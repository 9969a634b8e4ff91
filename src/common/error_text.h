#pragma once
// The system's own words for a failure: the text Windows gives for an error
// code, and the short form every message of this program quotes.

#include <windows.h>

#include <optional>
#include <string>

namespace vornel {

// What a failed file or process operation yields: a Windows error code, or a
// short description for a failure that has no system code.
struct IoFailure {
    std::optional<DWORD> code;
    std::string description;

    static IoFailure from_code(DWORD c) { return {c, {}}; }
    static IoFailure last_error() { return from_code(GetLastError()); }
};

// The system's text for a code, trailing white space removed (with the two
// fallbacks for a missing or ill-formed text).
std::string system_message(DWORD code);

// "<system text> (os error N)", or the description of a failure without code.
std::string error_text(const IoFailure& failure);
std::string win32_error_text(DWORD code);

}  // namespace vornel
