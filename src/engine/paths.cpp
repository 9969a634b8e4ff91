#include "engine/paths.h"

#include <vector>

#include "common/handles.h"
#include "common/lowercase.h"
#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"

namespace vornel {

std::string system_message(DWORD code) {
    wchar_t buffer[2048];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   buffer, 2048, nullptr);
    if (n == 0) {
        const DWORD lookup = GetLastError();
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " + std::to_string(lookup) +
               ")";
    }
    std::wstring_view text(buffer, n);
    if (!is_valid_utf16(text)) {
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned invalid UTF-16)";
    }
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

std::wstring default_install_dir() {
    std::wstring base;
    if (auto local = get_env(L"LOCALAPPDATA")) {
        base = *local;
    } else if (auto profile = get_env(L"USERPROFILE")) {
        base = join_path(join_path(*profile, L"AppData"), L"Local");
    } else {
        base = L"C:\\";
    }
    return join_path(join_path(base, L"Programs"), PRODUCT_FOLDER);
}

std::wstring normalize_picked_folder(std::wstring folder) {
    if (const auto last = file_name(folder)) {
        if (to_lower(to_utf8_lossy(*last)) == "vornel") return folder;
    }
    return join_path(folder, PRODUCT_FOLDER);
}

std::string comparable_path(const std::wstring& path) {
    std::wstring form = path;
    UniqueFile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.valid()) {
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD n = GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (n == 0) break;
            if (n < buffer.size()) {
                form.assign(buffer.data(), n);
                break;
            }
            buffer.resize(n + 1);
        }
    }
    std::string text = to_utf8_lossy(form);
    while (!text.empty() && text.back() == '\\') text.pop_back();
    return to_lower(text);
}

bool paths_equal(const std::wstring& a, const std::wstring& b) { return comparable_path(a) == comparable_path(b); }

bool is_running_from(const std::wstring& path) {
    const auto own = own_executable_path();
    return own && paths_equal(*own, path);
}

UserMessage describe_io_error(const IoFailure& failure, std::string_view context, const std::wstring& folder) {
    if (failure.code) {
        switch (*failure.code) {
            case ERROR_PATH_NOT_FOUND:
                return {fill("Le dossier « {} » est introuvable.", {to_utf8_lossy(folder)})};
            case ERROR_ACCESS_DENIED:
                return {fill("Tu n'as pas le droit d'écrire dans « {} ». Choisis un dossier dans ton espace "
                             "personnel, puis réessaie.",
                             {to_utf8_lossy(folder)})};
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
                return {"Vornel est encore ouvert. Ferme-le (et les jeux exportés lancés depuis ce dossier), puis "
                        "réessaie."};
            case ERROR_HANDLE_DISK_FULL:
            case ERROR_DISK_FULL:
                return {"Il n'y a plus assez de place sur le disque. Libère un peu d'espace, puis réessaie."};
            default:
                break;
        }
    }
    return {fill("{} ({}).", {context, error_text(failure)})};
}

UserMessage installer_read_error(const std::wstring& folder, const IoFailure& failure) {
    return describe_io_error(failure, "Impossible de lire le programme d'installation", folder);
}

UserMessage installer_path_error(const IoFailure& failure) {
    return {fill("Impossible de trouver le programme d'installation ({}).", {error_text(failure)})};
}

namespace {

std::optional<IoFailure> write_whole_file(const std::wstring& path, std::span<const std::uint8_t> content) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid()) return IoFailure::last_error();
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 24));
        DWORD written = 0;
        if (!WriteFile(file.get(), content.data() + done, chunk, &written, nullptr)) return IoFailure::last_error();
        if (written == 0) return IoFailure::from_code(ERROR_WRITE_FAULT);
        done += written;
    }
    // Closing can still fail on a network drive; the data is not safe until then.
    if (!CloseHandle(file.release())) return IoFailure::last_error();
    return std::nullopt;
}

}  // namespace

Status write_file_atomically(const std::wstring& target, std::span<const std::uint8_t> content,
                             const std::wstring& folder) {
    const std::wstring temporary = with_tmp_extension(target);
    std::optional<IoFailure> failure = write_whole_file(temporary, content);
    if (!failure && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        failure = IoFailure::last_error();
    if (!failure) return {};
    DeleteFileW(temporary.c_str());  // best effort: the message below is what matters
    const std::string name = to_utf8_lossy(file_name(target).value_or(L""));
    return describe_io_error(*failure, fill("Impossible d'écrire « {} »", {name}), folder);
}

Status check_replaceable(const std::wstring& exe, const std::wstring& folder) {
    const auto attributes = file_attributes(exe);
    if (!attributes) return {};  // nothing there to replace
    UniqueFile file(CreateFileW(exe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.valid()) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        return UserMessage{"Vornel est encore ouvert. Ferme-le, puis réessaie."};
    // Windows refuses every write-open of a read-only file with 5, running or
    // not: the open cannot tell, and the user's rights are not what failed.
    // The steps after this one deal with the mark themselves.
    if (code == ERROR_ACCESS_DENIED && (*attributes & FILE_ATTRIBUTE_READONLY) &&
        !(*attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return describe_io_error(IoFailure::from_code(code), "Impossible de remplacer Vornel", folder);
}

}  // namespace vornel
