/*
 * Reads, writes and deletes keys of the current user's registry, with write and deletion failures
 * turned into text for the user. Each value write and tree deletion first checks a thread-local
 * pointer to the active refusal; on a match the refusal's status replaces the system call and
 * takes the same error path. Reads and key creation do not check it. The refusal's constructor
 * sets the pointer and its destructor clears it, so it must be created and destroyed on the thread
 * whose calls it bends.
 */
#include "engine/registry.h"

#include <shlobj.h>

#include <vector>

#include "common/error_text.h"
#include "common/handles.h"
#include "common/text.h"
#include "engine/test_seams.h"

namespace vornel {
namespace {

thread_local const ScopedRegistryRefusal* active_refusal = nullptr;

// *status is written only on a match, so the caller's preset success survives otherwise. Names are
// compared exactly, though the registry itself ignores case. A refusal without a value name is
// meant for tree deletion and never matches here.
bool value_refused(const std::wstring& key, const std::wstring& name, LSTATUS* status) {
    const ScopedRegistryRefusal* r = active_refusal;
    if (!r || !r->value_name || r->key != key || *r->value_name != name) return false;
    *status = r->status;
    return true;
}

bool tree_deletion_refused(const std::wstring& key, LSTATUS* status) {
    const ScopedRegistryRefusal* r = active_refusal;
    if (!r || r->value_name || r->key != key) return false;
    *status = r->status;
    return true;
}

UserMessage failure(LSTATUS status) { return {win32_error_text(static_cast<DWORD>(status))}; }

LSTATUS set_value(HKEY key, const RegValue& value) {
    if (const auto* str = std::get_if<RegValue::Str>(&value.value)) {
        // The byte count includes the terminating NUL: an empty text is 2 bytes.
        const auto bytes = static_cast<DWORD>(2 * (str->text.size() + 1));
        return RegSetValueExW(key, value.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(str->text.c_str()),
                              bytes);
    }
    const std::uint32_t n = std::get<RegValue::Dword>(value.value).number;
    // Lowest byte first, as REG_DWORD is stored: 0x12345678 becomes 78 56 34 12.
    const BYTE data[4] = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                          static_cast<BYTE>(n >> 24)};
    return RegSetValueExW(key, value.name.c_str(), 0, REG_DWORD, data, 4);
}

}  // namespace

std::optional<std::wstring> reg_get_string(const std::wstring& key, const std::optional<std::wstring>& name) {
    const wchar_t* value_name = name ? name->c_str() : nullptr;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value_name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return std::nullopt;
    // One unit more than the reported size needs: a value stored without its
    // NUL still ends in one.
    std::vector<wchar_t> buffer((size + 1) / 2 + 1, L'\0');
    // Capacity in bytes going in: a reported size of 8 gives a buffer of (8 + 1) / 2 + 1 = 5
    // units, so 10 bytes.
    DWORD bytes = static_cast<DWORD>(2 * buffer.size());
    // A value that grew since the size query fails here and reads as absent.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value_name, RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring_view text(buffer.data(), buffer.size());
    text = text.substr(0, text.find(L'\0'));
    return replace_unpaired_surrogates(text);
}

Status reg_set_values(const std::wstring& key, const std::vector<RegValue>& values) {
    UniqueHkey handle;
    const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_WRITE, nullptr, handle.out(), nullptr);
    if (opened != ERROR_SUCCESS) return failure(opened);
    for (const RegValue& value : values) {
        LSTATUS status = ERROR_SUCCESS;
        if (!value_refused(key, value.name, &status)) status = set_value(handle.get(), value);
        if (status != ERROR_SUCCESS) return failure(status);  // the handle closes on the way out
    }
    return {};
}

Status reg_delete_tree(const std::wstring& key) {
    LSTATUS status = ERROR_SUCCESS;
    // RegDeleteTreeW removes the named key too, not just its contents.
    if (!tree_deletion_refused(key, &status)) status = RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return {};
    return failure(status);
}

void notify_assoc_changed() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

ScopedRegistryRefusal::ScopedRegistryRefusal(std::wstring key_, std::optional<std::wstring> value_name_,
                                             LSTATUS status_)
    : key(std::move(key_)), value_name(std::move(value_name_)), status(status_) {
    // The stored address stays right because the factories return by guaranteed elision: the
    // object is built directly in the caller's variable, never copied.
    active_refusal = this;
}

ScopedRegistryRefusal::~ScopedRegistryRefusal() {
    // A refusal created later has taken the pointer over; ending this one must not clear it.
    if (active_refusal == this) active_refusal = nullptr;
}

ScopedRegistryRefusal ScopedRegistryRefusal::of_value(std::wstring key, std::wstring name, LSTATUS status) {
    return ScopedRegistryRefusal(std::move(key), std::move(name), status);
}

ScopedRegistryRefusal ScopedRegistryRefusal::of_tree_deletion(std::wstring key, LSTATUS status) {
    return ScopedRegistryRefusal(std::move(key), std::nullopt, status);
}

}  // namespace vornel
