#pragma once
// The engine's whole contact with the registry: HKEY_CURRENT_USER only, no
// view flags. Key paths are relative to HKEY_CURRENT_USER. A failure carries
// the system's own text for the status (win32_error_text, common/error_text.h).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/result.h"

namespace vornel {

// One value to write. The empty name is the key's default value.
struct RegValue {
    struct Str {  // REG_SZ
        std::wstring text;
    };
    struct Dword {  // REG_DWORD
        std::uint32_t number;
    };
    std::wstring name;
    std::variant<Str, Dword> value;
};

// A REG_SZ value as text, cut at its first NUL, every unpaired surrogate
// replaced by U+FFFD; none whenever it cannot be read as a text. No name
// reads the key's default value.
std::optional<std::wstring> reg_get_string(const std::wstring& key, const std::optional<std::wstring>& name);

// Creates the key (and its missing parents) and writes the values in order;
// the first refused value stops the rest, and what was written stays.
Status reg_set_values(const std::wstring& key, const std::vector<RegValue>& values);

Status reg_delete_tree(const std::wstring& key);  // a missing key is success

// Tells the shell that file associations changed.
void notify_assoc_changed();

}  // namespace vornel
