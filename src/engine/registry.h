#pragma once
// The engine's whole contact with the registry: HKEY_CURRENT_USER only, no
// view flags.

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
    struct Str {
        std::wstring text;
    };
    struct Dword {
        std::uint32_t number;
    };
    std::wstring name;
    std::variant<Str, Dword> value;
};

// A REG_SZ value as text; none whenever it cannot be read as a text.
std::optional<std::wstring> reg_get_string(const std::wstring& key, const std::optional<std::wstring>& name);
Status reg_set_values(const std::wstring& key, const std::vector<RegValue>& values);
Status reg_delete_tree(const std::wstring& key);  // a missing key is success
void notify_assoc_changed();

}  // namespace vornel
