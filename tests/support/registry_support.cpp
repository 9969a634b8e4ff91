/*
 * Reads, writes and deletes values and keys under HKEY_CURRENT_USER, and builds the exact bytes
 * that tests compare with them. Reads report a missing key or value as an empty result, while
 * failed writes throw. Two scope objects change keys shared by the whole account: one deletes the
 * product's keys at both ends of its life, the other puts a volatile key in place of an absent or
 * empty parent. The watcher counts shell notices through a hidden window, whose messages are
 * handled when the count is asked for.
 */
#include "support/registry_support.h"

#include <shlobj.h>

#include <algorithm>
#include <stdexcept>

#include "common/product.h"
#include "engine/payload.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

constexpr UINT ASSOC_CHANGED_MESSAGE = WM_APP + 17;

// Closes the key on every way out, including the early returns and throws below; a handle that was
// never opened stays null and is skipped.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

}  // namespace

std::optional<RawValue> read_raw(const std::wstring& key, const std::wstring& name) {
    Key k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &k.h) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    // The first call asks only for the type and size, the second fetches the bytes. They are kept
    // as stored, with whatever terminator they have or lack.
    if (RegQueryValueExW(k.h, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    RawValue value{type, std::vector<std::uint8_t>(size)};
    if (RegQueryValueExW(k.h, name.c_str(), nullptr, &type, value.bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

bool key_exists(const std::wstring& key) {
    Key k;
    // Any failure to open counts as missing, refused access included.
    return RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k.h) == ERROR_SUCCESS;
}

std::vector<std::wstring> value_names(const std::wstring& key) {
    std::vector<std::wstring> names;
    Key k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &k.h) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        // Set again on each round, because the call replaces it with the length of the name it
        // found. Value names have at most 16383 characters, so the buffer also has room for the
        // NUL.
        DWORD length = 16384;
        if (RegEnumValueW(k.h, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    // The registry promises no order for its values, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Each unit is stored low byte first: `A` becomes 41 00, followed by the two zero bytes of the
// terminator.
RawValue sz(const std::wstring& text) {
    RawValue value{REG_SZ, {}};
    for (const wchar_t unit : text) {
        value.bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    value.bytes.push_back(0);
    value.bytes.push_back(0);
    return value;
}

// Low byte first, as REG_DWORD is stored: 1 becomes 01 00 00 00.
RawValue dword_value(std::uint32_t n) {
    return {REG_DWORD,
            {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
             static_cast<std::uint8_t>(n >> 24)}};
}

void write_raw(const std::wstring& key, const std::wstring& name, const RawValue& value) {
    Key k;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k.h, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot create " + narrow(key));
    if (RegSetValueExW(k.h, name.c_str(), 0, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size())) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot write a value under " + narrow(key));
}

void write_sz(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    write_raw(key, name, sz(text));
}

void create_volatile_key(const std::wstring& key) {
    // Missing parents would be made volatile too, and a volatile key takes no
    // lasting subkey: a parent that other test programs share would refuse
    // their keys for the rest of the run.
    if (const auto last = key.find_last_of(L'\\'); last != std::wstring::npos) {
        Key parent;
        // For `Software\A\B` this creates or opens `Software\A`. A parent that already exists is
        // just opened and keeps its own kind.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.substr(0, last).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &parent.h, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the parent of " + narrow(key));
    }
    Key k;
    // RegCreateKeyExW also succeeds on an existing key, which it opens without making it volatile;
    // the disposition tells the two apart, and anything but a new key is an error.
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &k.h,
                        &disposition) != ERROR_SUCCESS ||
        disposition != REG_CREATED_NEW_KEY)
        throw std::runtime_error("cannot create the volatile key " + narrow(key));
}

// The result is ignored, so deleting a key that isn't there does nothing.
void delete_tree(const std::wstring& key) { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }

// Whole trees go: the extension key takes its OpenWithProgids subkey with it, the type key its
// icon and command subkeys.
ProductKeysCleared::ProductKeysCleared() {
    delete_tree(UNINSTALL_KEY);
    delete_tree(CLASSES_EXTENSION_KEY);
    delete_tree(CLASSES_TYPE_KEY);
}

ProductKeysCleared::~ProductKeysCleared() {
    delete_tree(UNINSTALL_KEY);
    delete_tree(CLASSES_EXTENSION_KEY);
    delete_tree(CLASSES_TYPE_KEY);
}

VolatileUninstallParent::VolatileUninstallParent() {
    if (key_exists(KEY)) {
        Key k;
        // Both start at 1 so that a key which can't be opened or queried counts as occupied and is
        // left alone.
        DWORD subkeys = 1, values = 1;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KEY.c_str(), 0, KEY_READ, &k.h) == ERROR_SUCCESS)
            RegQueryInfoKeyW(k.h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr);
        if (subkeys != 0 || values != 0) return;
        delete_tree(KEY);
    }
    create_volatile_key(KEY);
    ready_ = true;
}

VolatileUninstallParent::~VolatileUninstallParent() {
    // Deletes only what the constructor made; when it found a parent in use, `ready_` stayed false
    // and real entries are kept.
    if (ready_) delete_tree(KEY);
}

AssocChangeWatcher::AssocChangeWatcher() {
    static const wchar_t* const CLASS_NAME = L"VornelTestAssocWatcher";
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassW(&wc);  // already registered by an earlier watcher: fine
    // A message-only window is never shown, but it can still receive the shell's posted notices.
    window_ = CreateWindowW(CLASS_NAME, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!window_) throw std::runtime_error("cannot create the watcher window");
    // Messages sent during creation arrive before this pointer is set, so `window_proc` has to
    // accept a null one. The stored address is also why a watcher can't be copied.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A null item with TRUE means the desktop and everything below it, so notices about any place
    // are received.
    SHChangeNotifyEntry everything{nullptr, TRUE};
    registration_ = SHChangeNotifyRegister(window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel, SHCNE_ASSOCCHANGED,
                                           ASSOC_CHANGED_MESSAGE, 1, &everything);
    if (registration_ == 0) throw std::runtime_error("cannot register for shell notices");
}

AssocChangeWatcher::~AssocChangeWatcher() {
    // The registration ends while its window still exists.
    SHChangeNotifyDeregister(registration_);
    DestroyWindow(window_);
}

// The total since construction; reading it doesn't reset it. Call it on the thread that created
// the watcher, since PeekMessageW sees only its own thread's messages.
int AssocChangeWatcher::count() {
    MSG msg;
    while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return count_;
}

LRESULT CALLBACK AssocChangeWatcher::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == ASSOC_CHANGED_MESSAGE) {
        auto* self = reinterpret_cast<AssocChangeWatcher*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Registered without SHCNRF_NewDelivery, the notice carries the event bits directly in
        // `lparam`.
        if (self && (static_cast<DWORD>(lparam) & SHCNE_ASSOCCHANGED)) ++self->count_;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

std::vector<std::pair<std::wstring, RawValue>> expected_uninstall_entry(const std::wstring& folder,
                                                                       std::uint64_t own_file_size) {
    const std::wstring uninstaller = folder + L"\\D\u00e9sinstaller Vornel.exe";
    const std::uint64_t icon = file_size(source_path(L"assets\\Vornel.ico"));
    // The sizes are added before the shift to whole kilobytes, so only the sum is rounded down:
    // 3000 + 2000 + 1000 bytes give 5, whereas shifting each one first would give 2 + 1 + 0 = 3.
    const auto size = static_cast<std::uint32_t>((own_file_size + payload_size() + icon) >> 10);
    // The quotes are part of the stored commands, because the uninstaller's file name contains a
    // space.
    return {
        {L"DisplayName", sz(L"Vornel")},
        {L"DisplayVersion", sz(L"0.1.0")},
        {L"Publisher", sz(L"Vornel")},
        {L"Comments", sz(L"L'atelier pour cr\u00e9er ton metroidvania, sans code.")},
        {L"DisplayIcon", sz(folder + L"\\Vornel.ico")},
        {L"InstallLocation", sz(folder)},
        {L"UninstallString", sz(L"\"" + uninstaller + L"\"")},
        {L"QuietUninstallString", sz(L"\"" + uninstaller + L"\" --uninstall --silent")},
        {L"NoModify", dword_value(1)},
        {L"NoRepair", dword_value(1)},
        {L"EstimatedSize", dword_value(size)},
    };
}

}  // namespace vornel::test
