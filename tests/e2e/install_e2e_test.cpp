// The built installer, run the way a user or a script runs it.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "resources/resource_ids.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// Runs the built installer as a separate process in silent mode and judges it by its exit code,
// the exact text of its two output streams and the files it leaves. Installs go to temporary
// folders with shortcuts and registry turned off, so these tests leave the machine's shared state
// alone. One group checks what a successful run writes, another what a refused run says and leaves
// untouched. For the damaged cases, two helpers alter the installer's bytes in memory and the
// result is written out and run.
ProcessResult install_into(const std::wstring& dir, const std::wstring& extra = L"") {
    std::wstring args = L"--silent --no-shortcuts --no-registry --dir " + quote_arg(dir);
    if (!extra.empty()) args += L" " + extra;
    return run_process(installer_exe(), args);
}

TEST(SilentInstall, WritesTheThreeFilesAndReportsEachStep) {
    TempDir temp;
    // Programs does not exist yet either, so the installer has to create both levels.
    const std::wstring dir = temp / L"Programs\\Vornel";
    const ProcessResult run = install_into(dir);
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    // The full listing also proves that no temporary file stays behind.
    EXPECT_EQ(list_dir(dir), (std::vector<std::wstring>{L"D\u00e9sinstaller Vornel.exe", L"Vornel.exe", L"Vornel.ico"}));
    EXPECT_TRUE(same_content(dir + L"\\Vornel.exe", standin_exe()));
    // The uninstall program is the installer itself, copied byte for byte.
    EXPECT_TRUE(same_content(dir + L"\\D\u00e9sinstaller Vornel.exe", installer_exe()));
    EXPECT_TRUE(same_content(dir + L"\\Vornel.ico", source_path(L"assets\\Vornel.ico")));
}

TEST(SilentInstall, ASecondRunUpdatesInPlace) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    ASSERT_EQ(install_into(dir).exit_code, 0u);
    write_file(dir + L"\\niveau-1.vornel", "projet");
    // The program is overwritten with other text first; otherwise an update that copied nothing
    // would pass the comparison below.
    write_file(dir + L"\\Vornel.exe", "ancienne version");
    const ProcessResult again = install_into(dir);
    EXPECT_EQ(again.exit_code, 0u) << again.err;
    EXPECT_EQ(again.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_TRUE(same_content(dir + L"\\Vornel.exe", standin_exe()));
    EXPECT_EQ(read_file(dir + L"\\niveau-1.vornel"), "projet");
    // Three installed files plus the project file: the update neither removes nor adds anything
    // else.
    EXPECT_EQ(list_dir(dir).size(), 4u);
}

TEST(SilentInstall, TheDirValueIsNormalised) {
    TempDir temp;
    std::wstring forward = temp / L"Mes Jeux/Vornel/";
    // Turns the backslashes of the temporary path around too, so the whole value uses forward
    // slashes and ends with one.
    for (auto& c : forward)
        if (c == L'\\') c = L'/';
    const ProcessResult run = install_into(forward);
    const std::wstring dir = temp / L"Mes Jeux\\Vornel";
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    // Compares only the final line, from the last "Vornel 0.1.0" on: the folder must be shown with
    // backslashes and without the trailing separator.
    EXPECT_EQ(run.out.substr(run.out.rfind("Vornel 0.1.0")), "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_TRUE(exists(dir + L"\\Vornel.exe"));
}

TEST(SilentInstall, FailuresGiveOneErrorLineAndExitCodeOne) {
    TempDir temp;
    write_file(temp / L"un-fichier", "à garder");
    struct {
        std::wstring dir;
        std::string message;
    } cases[] = {
        {L"", "Choisis un dossier d'installation valide."},
        {L"C:\\", "Choisis un dossier d'installation valide."},
        {L"\\", "Choisis un dossier d'installation valide."},
        {L"C:\\Vornel\\..", "Choisis un dossier d'installation valide."},  // the root, once resolved
        {temp / L"un-fichier", "Impossible de créer le dossier d'installation (" + os_error_text(183) + ")."},
        {temp / L"a|b\\Vornel", "Impossible de créer le dossier d'installation (" + os_error_text(123) + ")."},
    };
    for (const auto& c : cases) {
        const ProcessResult run = install_into(c.dir);
        EXPECT_EQ(run.exit_code, 1u) << narrow(c.dir);
        EXPECT_EQ(run.err, "erreur : " + c.message + "\n") << narrow(c.dir);
        // The first step is announced before the folder is checked, so even an unusable value
        // prints this one line, and no later one.
        EXPECT_EQ(run.out, "[  4 %] Préparation du dossier…\n") << narrow(c.dir);
    }
    EXPECT_EQ(read_file(temp / L"un-fichier"), "à garder");
    EXPECT_FALSE(exists(L"C:\\Vornel.exe"));
}

TEST(SilentUninstall, ABareDriveOrRootIsNeverTakenForTheFolder) {
    // "C:" alone would name the current folder of drive C.
    struct {
        const wchar_t* dir;
        // The folder as the message shows it, without its final separator: "C:\" becomes "C:" and
        // "\" becomes empty.
        const char* shown;
    } cases[] = {{L"C:\\", "C:"}, {L"C:", "C:"}, {L"\\", ""}, {L"C:\\Vornel\\..", "C:"}};
    for (const auto& c : cases) {
        const ProcessResult run = run_process(
            installer_exe(), L"--uninstall --silent --no-shortcuts --no-registry --dir " + quote_arg(c.dir));
        EXPECT_EQ(run.exit_code, 1u) << narrow(c.dir);
        EXPECT_EQ(run.err, std::string("erreur : Vornel n'est pas installé dans « ") + c.shown + " ».\n");
        EXPECT_EQ(run.out, "[ 10 %] Vérification…\n");
    }
}

TEST(SilentInstall, ARelativeDirIsTheFolderUnderTheCurrentOne) {
    TempDir temp;
    RunOptions options;
    options.cwd = temp.path();
    const ProcessResult run =
        run_process(installer_exe(), L"--silent --no-shortcuts --no-registry --dir Jeux\\..\\Vornel", options);
    const std::wstring dir = temp / L"Vornel";
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    // "Jeux\..\Vornel" is resolved as text before any folder is made, so no Jeux folder appears
    // beside Vornel.
    EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{L"Vornel"});
    EXPECT_TRUE(same_content(dir + L"\\Vornel.exe", standin_exe()));
}

TEST(SilentInstall, RefusesWhileTheApplicationRunsFromTheFolder) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    ASSERT_EQ(install_into(dir).exit_code, 0u);
    write_file(dir + L"\\Vornel.exe", "la version qui tourne");
    // This handle plays the running application. It shares reading only, so Windows refuses to let
    // another process write or delete the file while it is open, much as it does for a program in
    // use.
    HANDLE running = CreateFileW((dir + L"\\Vornel.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    const ProcessResult run = install_into(dir);
    // Closed before the checks, so that the file can be read back and the temporary folder
    // removed.
    CloseHandle(running);
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_EQ(run.err, "erreur : Vornel est encore ouvert. Ferme-le, puis réessaie.\n");
    EXPECT_EQ(read_file(dir + L"\\Vornel.exe"), "la version qui tourne");
}

// A copy of the installer with one byte in the middle of an embedded stream changed.
std::string with_stream_damaged(const std::string& installer, const std::wstring& stream_file) {
    std::string copy = installer;
    const std::string stream = *read_file(build_path(stream_file));
    const auto at = copy.find(stream);
    if (at == std::string::npos) throw std::runtime_error(narrow(stream_file) + " is not in the installer");
    // Flipping one bit always changes the byte and keeps the length, so every offset in the
    // executable stays valid. The middle of the stream lies within its data, away from both ends.
    copy[at + stream.size() / 2] ^= 0x20;
    return copy;
}

// A copy of the installer whose resource `id` of type `type` is renumbered to
// an unused number, so that the program finds none under `id`.
std::string with_resource_renumbered(std::string pe, WORD type, WORD id) {
    // Values in the file need not be aligned for their type, so both readers copy the bytes out
    // instead of casting a pointer. This one widens its result to 32 bits for the offset
    // arithmetic below.
    const auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, pe.data() + at, 2);
        return std::uint32_t{v};
    };
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, pe.data() + at, 4);
        return v;
    };
    // Offset 0x3C holds the position of the 4-byte PE signature. The 20-byte file header follows
    // it, then the optional header, whose size is read from the file header, then the section
    // table.
    const std::size_t file_header = u32(0x3C) + 4;
    const std::size_t optional_header = file_header + 20;
    const std::size_t section_table = optional_header + u16(file_header + 16);
    const std::uint32_t resources_rva = u32(optional_header + 112 + 2 * 8);  // PE32+: data directory 2
    std::size_t root = 0;
    for (std::size_t i = 0; i < u16(file_header + 2); ++i) {
        const std::size_t s = section_table + 40 * i;
        // The data directory gives an address in memory, but the string holds the file as stored.
        // The section starting at that address gives, at +20, its offset in the file. Zero can
        // stand for "not found", since the file's first header lies there.
        if (u32(s + 12) == resources_rva) root = u32(s + 20);
    }
    if (root == 0) throw std::runtime_error("no resource section");
    // The entry for `number` in the directory at `dir`, by number.
    const auto entry = [&](std::size_t dir, std::uint32_t number) -> std::size_t {
        // A directory is a 16-byte header followed by 8-byte entries, with the count of named ones
        // at +12 and of numbered ones at +14. With 2 named entries, the numbered ones start at dir
        // + 16 + 16.
        const std::size_t first = dir + 16 + 8 * u16(dir + 12);  // numbered entries follow the named ones
        for (std::size_t e = first; e < first + 8 * u16(dir + 14); e += 8)
            if (u32(e) == number) return e;
        throw std::runtime_error("no resource numbered " + std::to_string(number));
    };
    // The resource tree goes from type to id. An entry's second half is an offset from the root,
    // and its top bit only marks a subdirectory, so it is masked off.
    const std::size_t names = root + (u32(entry(root, type) + 4) & 0x7FFFFFFF);
    const std::size_t named = entry(names, id);
    const std::uint32_t unused = 0xFFFF;  // last in the sorted directory, as numbers must be
    // Only the number is replaced. The entry's other half still leads to the data, so the tree
    // stays well formed and just the lookup by the old id fails.
    std::memcpy(pe.data() + named, &unused, 4);
    return pe;
}

TEST(SilentInstall, ADamagedInstallerSaysSoAndWritesNothing) {
    const std::string installer = *read_file(installer_exe());
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte of the image changed", with_stream_damaged(installer, L"generated\\payload.zlib")},
        {"one byte of the icon changed", with_stream_damaged(installer, L"generated\\icon.zlib")},
        {"no icon file at all", with_resource_renumbered(installer, 10 /* RT_RCDATA */, IDR_APP_ICON_FILE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::wstring damaged = temp / L"Vornel-Installateur.exe";
        write_file(damaged, c.bytes);
        const std::wstring dir = temp / L"Vornel";
        const ProcessResult run =
            run_process(damaged, L"--silent --no-shortcuts --no-registry --dir " + quote_arg(dir));
        EXPECT_EQ(run.exit_code, 1u);
        // The run stops at decompression in each case, even when only the icon is affected:
        // everything embedded is checked before the first file is written.
        EXPECT_EQ(run.out, "[  4 %] Préparation du dossier…\n[ 12 %] Décompression de Vornel…\n");
        EXPECT_EQ(run.err, "erreur : Ce programme d'installation est abîmé. Télécharge-le à nouveau.\n");
        EXPECT_TRUE(is_dir(dir));  // the folder stays, empty
        EXPECT_TRUE(list_dir(dir).empty());
    }
}

TEST(SilentInstall, NoStandardHandlesStillRunsToTheEnd) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;  // all three null
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write to its command line, so it gets a modifiable string. The program's
    // own path comes first, as the first argument by convention.
    std::wstring command = quote_arg(installer_exe()) + L" --silent --no-shortcuts --no-registry --dir " + quote_arg(dir);
    ASSERT_TRUE(CreateProcessW(installer_exe().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    WaitForSingleObject(pi.hProcess, 60000);
    // A value the installer is not expected to return, so a failed query cannot pass for success.
    // If the wait times out, the code read is that of a process still active, which is not 0
    // either.
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(code, 0u);
    // With nowhere to print, the exit code and the installed files are the only evidence that the
    // run was completed.
    EXPECT_TRUE(exists(dir + L"\\D\u00e9sinstaller Vornel.exe"));
}

}  // namespace
}  // namespace vornel::test
