#include "engine/uninstall_entry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/paths.h"
#include "engine/payload.h"
#include "engine/registry.h"

namespace vornel {
namespace {

// Length of the running program's own file, which becomes the uninstaller
// copy; none when its path or its metadata cannot be had.
std::optional<std::uint64_t> own_file_size() {
    const auto self = own_executable_path();
    if (!self) return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(self->c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What the three files of the install folder take, in KiB: the application,
// its icon and the uninstaller copy. An unknown own size counts as 0.
std::uint32_t estimated_size_kib() {
    const std::uint64_t total = own_file_size().value_or(0) + payload_size() + icon_size();
    return static_cast<std::uint32_t>(total >> 10);
}

RegValue str(const wchar_t* name, std::wstring text) { return {name, RegValue::Str{std::move(text)}}; }
RegValue dword(const wchar_t* name, std::uint32_t number) { return {name, RegValue::Dword{number}}; }

}  // namespace

Status register_uninstall_entry(const std::wstring& dir) {
    const std::wstring folder = replace_unpaired_surrogates(dir);
    const std::wstring uninstaller = replace_unpaired_surrogates(join_path(dir, UNINSTALLER_NAME));
    const std::uint32_t size = estimated_size_kib();
    const std::wstring icon = replace_unpaired_surrogates(join_path(dir, APP_ICO_NAME));
    const std::wstring uninstall = fill(LR"("{}")", {uninstaller});
    const std::wstring quiet_uninstall = fill(LR"("{}" --uninstall --silent)", {uninstaller});

    // Values an earlier installation left under the key are neither read nor
    // removed; these eleven are overwritten, in this order.
    return reg_set_values(UNINSTALL_KEY, {
                                             str(L"DisplayName", L"Vornel"),
                                             str(L"DisplayVersion", to_wide(APP_VERSION)),
                                             str(L"Publisher", L"Vornel"),
                                             str(L"Comments", to_wide(APP_TAGLINE)),
                                             str(L"DisplayIcon", icon),
                                             str(L"InstallLocation", folder),
                                             str(L"UninstallString", uninstall),
                                             str(L"QuietUninstallString", quiet_uninstall),
                                             dword(L"NoModify", 1),
                                             dword(L"NoRepair", 1),
                                             dword(L"EstimatedSize", size),
                                         });
}

std::optional<std::wstring> find_existing_install() {
    // The registered folder is taken as it stands: not normalised, not
    // required to be absolute.
    if (const auto registered = reg_get_string(UNINSTALL_KEY, L"InstallLocation")) {
        if (is_existing_file(join_path(*registered, APP_EXE_NAME))) return *registered;
    }
    const std::wstring fallback = default_install_dir();
    if (is_existing_file(join_path(fallback, APP_EXE_NAME))) return fallback;
    return std::nullopt;
}

std::optional<std::wstring> read_installed_version() { return reg_get_string(UNINSTALL_KEY, L"DisplayVersion"); }

}  // namespace vornel
