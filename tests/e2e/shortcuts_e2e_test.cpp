// Shortcuts through the prefix's own Windows PowerShell: the stand-in that
// sits in the system folder, told what to do through each child's
// environment. The shortcuts go to folders of each case's own.

#include <gtest/gtest.h>

#include "engine/shortcuts.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

const std::string INSTALL_STEPS =
    "[  4 %] Préparation du dossier…\n"
    "[ 12 %] Décompression de Vornel…\n"
    "[ 35 %] Copie de Vornel…\n"
    "[ 60 %] Création du programme de désinstallation…\n"
    "[ 72 %] Création des raccourcis…\n"
    "[100 %] Terminé\n";

std::wstring system_powershell() {
    DWORD error = 0;
    // On failure the path is empty and the error code is dropped; the comparison with the recorded
    // path then fails the test.
    return system_powershell_path(&error).value_or(L"");
}

std::wstring lower(std::wstring text) {
    // Windows paths ignore case, so both sides are lowered before comparing. The call works in
    // place on the given length and needs no terminator.
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The installer run silently, files and shortcuts only, the stand-in told
// through the child's environment to record into `record`.
ProcessResult install(const std::wstring& installer, const std::wstring& dir, const std::wstring& extra,
                      const TempDir& record, std::map<std::wstring, std::optional<std::wstring>> env = {},
                      std::optional<std::wstring> cwd = std::nullopt) {
    RunOptions options;
    options.env = std::move(env);
    // Set after the caller's map is moved in, so the record folder wins over an entry of the same
    // name.
    options.env[L"VORNEL_FAKE_PS_RECORD"] = record.path();
    options.cwd = std::move(cwd);
    return run_process(installer, L"--silent --no-registry --dir " + quote_arg(dir) + L" " + extra, options);
}

// The text a marker file holds for an install in this folder: target, working folder, icon with
// index 0, description.
std::string marker(const std::wstring& dir) {
    const std::string d = narrow(dir);
    return d + "\\Vornel.exe\n" + d + "\n" + d + "\\Vornel.ico,0\n" +
           "L'atelier pour créer ton metroidvania, sans code.\n";
}

TEST(SystemPowershell, TheEngineStartsTheOneInTheSystemFolder) {
    TempDir record;
    TempDir temp;
    SetEnvironmentVariableW(L"VORNEL_FAKE_PS_RECORD", record.path().c_str());
    InstallOptions options;
    options.dir = temp / L"Vornel";
    options.shortcut_root = temp / L"Raccourcis";
    const Status status = update_shortcuts(options, false);
    // Removed before the first ASSERT, which could leave the test early and let the variable leak
    // into later ones.
    SetEnvironmentVariableW(L"VORNEL_FAKE_PS_RECORD", nullptr);
    EXPECT_TRUE(status) << (status ? "" : status.error().text);
    ASSERT_TRUE(exists(record / L"program.txt"));
    EXPECT_EQ(lower(widen(*read_file(record / L"program.txt"))), lower(system_powershell()));
    std::string expected_bytes;
    // The script is expected as UTF-16 little-endian without a byte order mark: low byte first, so
    // "é" (U+00E9) becomes E9 00.
    for (const wchar_t unit : widen(shortcut_script(options, false))) {
        expected_bytes += static_cast<char>(unit & 0xFF);
        expected_bytes += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(read_file(record / L"script.bin"), expected_bytes);
}

TEST(SilentInstallShortcuts, MakesBothThenAnInstallWithoutDesktopDropsThatOne) {
    TempDir temp;
    TempDir record;
    // The apostrophe is also PowerShell's string quote and the accents are outside ASCII, so this
    // folder shows that the script carries both through unharmed.
    const std::wstring dir = temp / L"Jeux d'\u00e9t\u00e9\\Vornel";
    const std::wstring root = temp / L"Raccourcis";
    const std::wstring start_menu = root + L"\\Menu D\u00e9marrer\\Vornel.lnk";
    const std::wstring desktop = root + L"\\Bureau\\Vornel.lnk";
    const std::map<std::wstring, std::optional<std::wstring>> act = {{L"VORNEL_FAKE_PS_ACT", L"1"}};

    ProcessResult run = install(installer_exe(), dir, L"--shortcut-dir " + quote_arg(root), record, act);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, INSTALL_STEPS + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_EQ(read_file(start_menu), marker(dir));
    EXPECT_EQ(read_file(desktop), marker(dir));

    // Same folder and root as before, so this run finds the desktop shortcut made by the first and
    // has to remove it.
    run = install(installer_exe(), dir, L"--no-desktop --shortcut-dir " + quote_arg(root), record, act);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(start_menu), marker(dir));
    EXPECT_FALSE(exists(desktop));
    // Only the shortcut goes; the folder that held it may be the user's and stays.
    EXPECT_TRUE(is_dir(root + L"\\Bureau"));
}

TEST(SilentInstallShortcuts, AFailingScriptGivesOneWarningAndTheInstallSucceeds) {
    TempDir temp;
    TempDir record;
    // A CLIXML header, a blank line, an indented message and a second line. The warning keeps just
    // "New-Item : Accès refusé.": header, indent and later lines are dropped.
    write_file(temp / L"stderr", "#< CLIXML\r\n\r\n   New-Item : Acc\xC3\xA8s refus\xC3\xA9.\r\nLigne 2\r\n");
    const std::wstring dir = temp / L"Vornel";
    const ProcessResult run =
        install(installer_exe(), dir, L"--shortcut-dir " + quote_arg(temp / L"R"), record,
                {{L"VORNEL_FAKE_PS_STDERR", temp / L"stderr"}, {L"VORNEL_FAKE_PS_EXIT", L"1"}});
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.err, "attention : Les raccourcis n'ont pas pu être créés : New-Item : Accès refusé.\n");
    // The failure shows on the error stream alone; the steps still run to 100 % and the result
    // line is unchanged.
    EXPECT_EQ(run.out, INSTALL_STEPS + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
}

TEST(SilentInstallShortcuts, NoShortcutsStartsNoPowershell) {
    TempDir temp;
    TempDir record;
    const ProcessResult run = install(installer_exe(), temp / L"Vornel", L"--no-shortcuts", record);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(list_dir(record.path()).empty());
}

// A web page can drop a powershell.exe into Downloads, next to the installer;
// the current folder is the other place a search by bare name looks first.
TEST(PlantedPowershell, NextToTheInstallerOrInTheCurrentFolderIsNeverStarted) {
    TempDir temp;
    const std::wstring downloads = temp / L"T\u00e9l\u00e9chargements";
    const std::wstring current = temp / L"Dossier courant";
    const std::wstring clean = temp / L"Ailleurs";
    for (const auto& folder : {downloads, current, clean}) make_dirs(folder);
    copy_file(installer_exe(), downloads + L"\\Vornel-Installateur.exe");
    // The third case needs an installer with no powershell.exe beside it, so that only the current
    // folder holds one.
    copy_file(installer_exe(), clean + L"\\Vornel-Installateur.exe");
    copy_file(build_path(L"fake_powershell\\powershell.exe"), downloads + L"\\powershell.exe");
    copy_file(build_path(L"fake_powershell\\powershell.exe"), current + L"\\powershell.exe");
    struct {
        const char* what;
        std::wstring installer_folder;
        std::wstring cwd;
    } cases[] = {
        {"beside the installer and in the current folder", downloads, current},
        {"beside the installer", downloads, clean},
        {"in the current folder", clean, current},
    };
    for (const auto& c : cases) {
        // A new record folder for each case, so a program.txt from an earlier case can't pass for
        // this one's.
        TempDir record;
        const ProcessResult run = install(c.installer_folder + L"\\Vornel-Installateur.exe", temp / L"Vornel",
                                          L"--shortcut-dir " + quote_arg(temp / L"R"), record, {}, c.cwd);
        EXPECT_EQ(run.exit_code, 0u) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        // Every copy records its own path: only the system folder's may be there.
        ASSERT_TRUE(exists(record / L"program.txt")) << c.what;
        EXPECT_EQ(lower(widen(*read_file(record / L"program.txt"))), lower(system_powershell())) << c.what;
    }
}

}  // namespace
}  // namespace vornel::test
