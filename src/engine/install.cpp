#include "engine/install.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <span>

#include "common/handles.h"
#include "common/product.h"
#include "common/system.h"
#include "common/winpath.h"
#include "engine/association.h"
#include "engine/folder_lock.h"
#include "engine/paths.h"
#include "engine/payload.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_entry.h"

namespace vornel {
namespace {

// Creates the folder and every missing parent; an existing folder is fine.
std::optional<IoFailure> create_folder_tree(const std::wstring& dir) {
    // Nothing to create: an empty text is what is left above the first name of a relative path.
    if (dir.empty()) return std::nullopt;
    if (CreateDirectoryW(dir.c_str(), nullptr)) return std::nullopt;
    DWORD code = GetLastError();
    // Only these two codes point to a missing parent. With any other, an already existing name
    // included, what counts is whether a folder stands there, so a plain file of that name is a
    // failure.
    if (code != ERROR_PATH_NOT_FOUND && code != ERROR_FILE_NOT_FOUND) {
        // A drive root refuses creation with 5 even though it exists.
        if (is_existing_directory(dir)) return std::nullopt;
        return IoFailure::from_code(code);
    }
    const auto parent = parent_path(dir);
    if (!parent) return IoFailure::from_code(code);
    // With only C:\a present, C:\a\b\c fails first, this call creates C:\a\b, and the second
    // attempt below creates c.
    if (auto failure = create_folder_tree(*parent)) return failure;
    if (CreateDirectoryW(dir.c_str(), nullptr)) return std::nullopt;
    code = GetLastError();
    // Someone else may have created the folder between the two attempts.
    if (is_existing_directory(dir)) return std::nullopt;
    return IoFailure::from_code(code);
}

// Whether the file holds exactly `expected`, read back piece by piece into one
// small block used again for each piece: a second block of the image's size
// would cost more in fresh pages than the reads themselves.
bool file_holds(const std::wstring& path, std::span<const std::uint8_t> expected) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return false;
    constexpr DWORD PIECE = 1u << 18;
    const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(PIECE);
    std::size_t done = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), piece.get(), PIECE, &got, nullptr)) return false;
        // Only the end of the file settles the length, so a file that is a correct but shorter
        // beginning of the image gives false.
        if (got == 0) return done == expected.size();
        // Tested before the comparison, this keeps done within expected.size(): the subtraction
        // cannot wrap and std::equal cannot read past the image.
        if (got > expected.size() - done) return false;  // longer than the image
        if (!std::equal(piece.get(), piece.get() + got, expected.data() + done)) return false;
        done += got;
    }
}

}  // namespace

// Judged from the text alone: "C:\" has no parent and is refused, "C:\Vornel" passes.
bool is_valid_install_dir(const std::wstring& dir) { return !dir.empty() && parent_path(dir).has_value(); }

Result<Outcome> run_install(const InstallOptions& options, const ProgressFn& progress) {
    const std::wstring& dir = options.dir;
    const std::wstring exe = join_path(dir, APP_EXE_NAME);
    const std::wstring ico = join_path(dir, APP_ICO_NAME);
    const std::wstring uninst = join_path(dir, UNINSTALLER_NAME);
    Outcome outcome;

    progress(0.04f, "Préparation du dossier…");
    if (!is_valid_install_dir(dir)) return UserMessage{"Choisis un dossier d'installation valide."};
    // Held to the end: a run started beside this one waits, then finds what
    // this one left, as if it had started after it.
    const auto folder_lock = lock_install_folder(dir);
    if (!folder_lock) return folder_lock.error();
    if (const auto failure = create_folder_tree(dir))
        return describe_io_error(*failure, "Impossible de créer le dossier d'installation", dir);
    if (auto status = check_replaceable(exe, dir); !status) return status.error();

    progress(0.12f, "Décompression de Vornel…");
    ByteBuffer icon;
    {
        auto image = inflate_checked(app_payload(), payload_size(), app_payload_digest());
        if (!image) return image.error();
        // A damaged icon is a damaged installer too: found here, before
        // anything is written.
        auto icon_file = inflate_checked(app_icon_stream(), icon_size(), icon_digest());
        if (!icon_file) return icon_file.error();
        icon = std::move(icon_file).value();

        progress(0.35f, "Copie de Vornel…");
        if (auto status = write_file_atomically(exe, image.value().bytes(), dir); !status) return status.error();
        if (!file_holds(exe, image.value().bytes()))
            return UserMessage{
                "La copie de Vornel a échoué (fichier incomplet). Vérifie la place libre sur le disque, puis "
                "réessaie."};
    }  // the image goes here

    if (auto status = write_file_atomically(ico, icon.bytes(), dir); !status) return status.error();

    progress(0.60f, "Création du programme de désinstallation…");
    if (!is_running_from(uninst)) {
        DWORD code = 0;
        const auto self = own_executable_path(&code);
        if (!self) return installer_path_error(IoFailure::from_code(code));
        const auto bytes = read_file_buffer(*self, &code);
        if (!bytes) return installer_read_error(dir, IoFailure::from_code(code));
        if (auto status = write_file_atomically(uninst, bytes->bytes(), dir); !status) return status.error();
    }

    if (options.shortcuts) {
        progress(0.72f, "Création des raccourcis…");
        if (auto status = update_shortcuts(options, true); !status)
            outcome.warnings.push_back("Les raccourcis n'ont pas pu être créés : " + status.error().text);
    }

    if (options.register_) {
        progress(0.88f, "Enregistrement dans Windows…");
        if (auto status = register_uninstall_entry(dir); !status)
            outcome.warnings.push_back("Vornel n'a pas pu être ajouté à la liste des applications : " +
                                       status.error().text);
        auto association = options.associate ? register_file_association(dir) : remove_association_if_ours(dir);
        if (!association)
            outcome.warnings.push_back("Les fichiers .vornel n'ont pas pu être associés à Vornel : " +
                                       association.error().text);
    }

    progress(1.0f, "Terminé");
    return outcome;
}

}  // namespace vornel
