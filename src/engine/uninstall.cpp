#include "engine/uninstall.h"

#include <windows.h>

#include <optional>

#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/association.h"
#include "engine/folder_lock.h"
#include "engine/install.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/shortcuts.h"

namespace vornel {
namespace {

// What the install wrote, in the order it goes; everything else in the folder
// belongs to the user. The uninstaller copy comes last, on its own terms.
constexpr const wchar_t* LISTED_NAMES[] = {APP_EXE_NAME, APP_ICO_NAME, L"Vornel.tmp", L"Vornel.exe.tmp"};

// DeleteFileW refuses a read-only file; an uninstall removes it like any other.
// The mark is the name's own: a link's target keeps its mark.
std::optional<IoFailure> delete_file(const std::wstring& path) {
    const bool cleared = set_read_only_mark(path, false).value_or(false);
    if (DeleteFileW(path.c_str())) return std::nullopt;
    const IoFailure failure = IoFailure::last_error();
    if (cleared) (void)set_read_only_mark(path, true);  // best effort: the file stays as it was found
    return failure;
}

}  // namespace

Result<Outcome> run_uninstall(const InstallOptions& options, const ProgressFn& progress) {
    const std::wstring& dir = options.dir;
    const std::wstring exe = join_path(dir, APP_EXE_NAME);
    Outcome outcome;

    progress(0.10f, "Vérification…");
    // A bare drive or root is never an install folder; "C:" would name the
    // current folder of drive C, whatever that is.
    const auto not_installed = [&] {
        return UserMessage{fill("Vornel n'est pas installé dans « {} ».", {to_utf8_lossy(dir)})};
    };
    if (!is_valid_install_dir(dir)) return not_installed();
    // Taken before the folder is looked at: an install running beside this
    // one ends first, and what it left is what goes.
    const auto folder_lock = lock_install_folder(dir);
    if (!folder_lock) return folder_lock.error();
    if (!is_existing_directory(dir)) return not_installed();
    if (auto status = check_replaceable(exe, dir); !status) return status.error();

    if (options.shortcuts) {
        progress(0.30f, "Suppression des raccourcis…");
        if (auto status = update_shortcuts(options, false); !status)
            outcome.warnings.push_back("Les raccourcis n'ont pas pu être supprimés : " + status.error().text);
    }

    if (options.register_) {
        progress(0.55f, "Nettoyage de Windows…");
        // The entry may describe an installation in another folder: it stays then.
        const auto location = reg_get_string(UNINSTALL_KEY, L"InstallLocation");
        if (location && paths_equal(*location, dir)) {
            if (auto status = reg_delete_tree(UNINSTALL_KEY); !status)
                outcome.warnings.push_back(
                    "L'entrée « Vornel » n'a pas pu être retirée de la liste des applications : " +
                    status.error().text);
        }
        if (auto status = remove_association_if_ours(dir); !status)
            outcome.warnings.push_back("L'association des fichiers .vornel n'a pas pu être retirée : " +
                                       status.error().text);
    }

    progress(0.80f, "Suppression des fichiers…");
    for (const wchar_t* name : LISTED_NAMES) {
        const std::wstring path = join_path(dir, name);
        if (!file_attributes(path)) continue;  // not there (or not even examinable): nothing to delete
        if (const auto failure = delete_file(path))
            return describe_io_error(*failure, fill("Impossible de supprimer « {} »", {to_utf8_lossy(name)}), dir);
    }

    const std::wstring uninstaller = join_path(dir, UNINSTALLER_NAME);
    if (file_attributes(uninstaller)) {
        if (is_running_from(uninstaller)) {
            // A running program's file cannot be deleted: the caller hands it
            // to an interpreter that outlives this process.
            outcome.self_delete = SelfDeleteRequest{uninstaller, dir};
        } else {
            (void)delete_file(uninstaller);  // a copy left behind harms nothing
        }
    }

    // Only an empty folder goes; the self-deletion removes it later otherwise.
    if (!outcome.self_delete) RemoveDirectoryW(dir.c_str());

    progress(1.0f, "Terminé");
    return outcome;
}

}  // namespace vornel
