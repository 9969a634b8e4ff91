#pragma once
// Reading and shaping HKEY_CURRENT_USER the way the tests need: raw values
// with their types and byte counts, volatile keys, the product's keys
// cleared, and the shell's association notices counted.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vornel::test {

inline const std::wstring CLASSES_EXTENSION_KEY = LR"(Software\Classes\.vornel)";
inline const std::wstring CLASSES_OPEN_WITH_KEY = LR"(Software\Classes\.vornel\OpenWithProgids)";
inline const std::wstring CLASSES_TYPE_KEY = LR"(Software\Classes\Vornel.Projet)";
inline const std::wstring CLASSES_ICON_KEY = LR"(Software\Classes\Vornel.Projet\DefaultIcon)";
inline const std::wstring CLASSES_COMMAND_KEY = LR"(Software\Classes\Vornel.Projet\shell\open\command)";

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const RawValue&, const RawValue&) = default;
};

// The value as stored (RegQueryValueExW); none when the key or value is missing.
std::optional<RawValue> read_raw(const std::wstring& key, const std::wstring& name);
bool key_exists(const std::wstring& key);
std::vector<std::wstring> value_names(const std::wstring& key);  // sorted

// What a REG_SZ of `text` holds: the UTF-16 units and one NUL.
RawValue sz(const std::wstring& text);
RawValue dword_value(std::uint32_t n);

// The eleven values of the uninstall entry for `folder`, in their order, when
// the program that registered it is `own_file_size` bytes long.
std::vector<std::pair<std::wstring, RawValue>> expected_uninstall_entry(const std::wstring& folder,
                                                                       std::uint64_t own_file_size);

// Writes a value exactly as given (type and bytes), creating the key.
void write_raw(const std::wstring& key, const std::wstring& name, const RawValue& value);
void write_sz(const std::wstring& key, const std::wstring& name, const std::wstring& text);
void create_volatile_key(const std::wstring& key);  // the key itself must be missing
void delete_tree(const std::wstring& key);

// Clears the uninstall entry and the .vornel association before and after a
// test: they are shared by the whole user account.
class ProductKeysCleared {
public:
    ProductKeysCleared();
    ~ProductKeysCleared();
    ProductKeysCleared(const ProductKeysCleared&) = delete;
    ProductKeysCleared& operator=(const ProductKeysCleared&) = delete;
};

// The uninstall entry's parent key replaced by a volatile one, under which
// the entry cannot be created; removed again afterwards. Only a missing or
// empty parent is replaced: ready() is false when it holds anything.
class VolatileUninstallParent {
public:
    static inline const std::wstring KEY = LR"(Software\Microsoft\Windows\CurrentVersion\Uninstall)";
    VolatileUninstallParent();
    ~VolatileUninstallParent();
    VolatileUninstallParent(const VolatileUninstallParent&) = delete;
    VolatileUninstallParent& operator=(const VolatileUninstallParent&) = delete;
    bool ready() const { return ready_; }

private:
    bool ready_ = false;
};

// Counts the shell's "associations changed" notices sent in this process
// while it lives (the shell delivers them to a window of this thread).
class AssocChangeWatcher {
public:
    AssocChangeWatcher();
    ~AssocChangeWatcher();
    AssocChangeWatcher(const AssocChangeWatcher&) = delete;
    AssocChangeWatcher& operator=(const AssocChangeWatcher&) = delete;
    int count();  // delivers pending messages first

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    HWND window_ = nullptr;
    ULONG registration_ = 0;
    int count_ = 0;
};

}  // namespace vornel::test
