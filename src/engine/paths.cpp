#include "engine/paths.h"

#include <utility>
#include <vector>

#include "common/handles.h"
#include "common/lowercase.h"
#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/test_seams.h"

namespace vornel {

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

// Set only by ScopedReadOnlyEnforcement.
thread_local bool read_only_enforced = false;

// Windows refuses to write into a read-only file, or to rename another file
// over it, with 5; Wine running as root does neither, so tests ask for it.
bool refused_as_read_only(const std::wstring& path) {
    if (!read_only_enforced) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

Status write_file_atomically(const std::wstring& target, std::span<const std::uint8_t> content,
                             const std::wstring& folder) {
    const std::wstring temporary = with_tmp_extension(target);
    // A read-only leftover of an interrupted run cannot be truncated, and would
    // stop every later install. Usually there is none; a mark that stays shows
    // in the write's own failure.
    (void)set_read_only_mark(temporary, false);
    std::optional<IoFailure> failure = refused_as_read_only(temporary) ? IoFailure::from_code(ERROR_ACCESS_DENIED)
                                                                       : write_whole_file(temporary, content);
    bool target_was_marked = false;
    if (!failure) {
        // Nor can a read-only target be replaced.
        target_was_marked = set_read_only_mark(target, false).value_or(false);
        if (refused_as_read_only(target)) failure = IoFailure::from_code(ERROR_ACCESS_DENIED);
        else if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            failure = IoFailure::last_error();
    }
    if (!failure) return {};
    if (target_was_marked) (void)set_read_only_mark(target, true);  // best effort: the target stays as it was
    DeleteFileW(temporary.c_str());  // best effort: the message below is what matters
    const std::string name = to_utf8_lossy(file_name(target).value_or(L""));
    return describe_io_error(*failure, fill("Impossible d'écrire « {} »", {name}), folder);
}

namespace {

// 0 when the file opens for writing (closed again at once), else the code.
DWORD write_open_error(const std::wstring& exe) {
    if (refused_as_read_only(exe)) return ERROR_ACCESS_DENIED;
    UniqueFile file(CreateFileW(exe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    return file.valid() ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

Status check_replaceable(const std::wstring& exe, const std::wstring& folder) {
    const auto attributes = file_attributes(exe);
    if (!attributes) return {};  // nothing there to replace
    DWORD code = write_open_error(exe);
    // Windows refuses every write-open of a read-only file with 5, running or
    // not: only without the mark can the open tell whether the file is in use.
    if (code == ERROR_ACCESS_DENIED && (*attributes & FILE_ATTRIBUTE_READONLY) &&
        !(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DWORD error = 0;
        const auto was_marked = set_read_only_mark(exe, false, &error);
        if (!was_marked)
            return describe_io_error(IoFailure::from_code(error), "Impossible de remplacer Vornel", folder);
        // Unmarked itself, the name is a link to a marked file: the later
        // steps replace or delete the link, never what it points to.
        if (!*was_marked) return {};
        code = write_open_error(exe);
        (void)set_read_only_mark(exe, true);  // best effort: the later steps clear the mark again themselves
    }
    if (code == ERROR_SUCCESS) return {};
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        return UserMessage{"Vornel est encore ouvert. Ferme-le, puis réessaie."};
    return describe_io_error(IoFailure::from_code(code), "Impossible de remplacer Vornel", folder);
}

std::optional<bool> set_read_only_mark(const std::wstring& path, bool marked, DWORD* error) {
    const auto failed = [error]() -> std::optional<bool> {
        if (error) *error = GetLastError();
        return std::nullopt;
    };
    // SetFileAttributesW would follow a link and change the file it points to.
    UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return failed();
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info)) return failed();
    const bool was_marked = (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (was_marked == marked) return was_marked;
    // Only the attributes that SetFileAttributesW takes go back; zero times
    // are left as they are, and zero attributes would mean the same.
    constexpr DWORD SETTABLE = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO change{};
    change.FileAttributes = (info.FileAttributes & SETTABLE & ~FILE_ATTRIBUTE_READONLY) |
                            (marked ? FILE_ATTRIBUTE_READONLY : 0);
    if (change.FileAttributes == 0) change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file.get(), FileBasicInfo, &change, sizeof change)) return failed();
    return was_marked;
}

ScopedReadOnlyEnforcement::ScopedReadOnlyEnforcement() : previous_(std::exchange(read_only_enforced, true)) {}

ScopedReadOnlyEnforcement::~ScopedReadOnlyEnforcement() { read_only_enforced = previous_; }

}  // namespace vornel
