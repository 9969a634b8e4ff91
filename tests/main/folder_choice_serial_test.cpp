// The main routine's folder choice end to end. Without "--dir" the installer
// reads the product's uninstall entry, shared by the whole account: serial.

#include <gtest/gtest.h>

#include "engine/paths.h"
#include "main/command_line.h"
#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

TEST(FolderChoice, RuleTwoTakesTheUninstallerCopysOwnFolder) {
    ProductKeysCleared cleared;  // rules 3 and 4 below read the uninstall entry
    const std::wstring copy = L"C:\\Jeux\\Vornel\\D\u00e9sinstaller Vornel.exe";
    {
        const std::string stem = program_stem(copy);
        const CommandLine c = parse_command_line({copy}, stem);
        EXPECT_TRUE(c.uninstall_mode);
        EXPECT_EQ(choose_install_dir(c, stem, copy), L"C:\\Jeux\\Vornel");
    }
    {
        // "--dir" still wins over the copy's own folder.
        const std::string stem = program_stem(copy);
        const CommandLine c = parse_command_line({copy, L"--dir", L"D:/Autre/"}, stem);
        EXPECT_EQ(choose_install_dir(c, stem, copy), L"D:\\Autre");
    }
    {
        // "uninstall" in the name, or "--uninstall", make the mode but not the folder.
        const std::wstring other = L"C:\\Jeux\\Vornel\\uninstaller.exe";
        const std::string stem = program_stem(other);
        const CommandLine c = parse_command_line({other}, stem);
        EXPECT_TRUE(c.uninstall_mode);
        EXPECT_EQ(choose_install_dir(c, stem, other), normalize_install_dir(default_install_dir()));
    }
    {
        const std::wstring installer = L"C:\\T\u00e9l\u00e9chargements\\Vornel-Installateur.exe";
        const std::string stem = program_stem(installer);
        const CommandLine c = parse_command_line({installer, L"--uninstall"}, stem);
        EXPECT_TRUE(c.uninstall_mode);
        EXPECT_EQ(choose_install_dir(c, stem, installer), normalize_install_dir(default_install_dir()));
    }
    {
        // No path from the system: rule 2 cannot apply.
        const CommandLine c = parse_command_line({L"p"}, "désinstaller vornel");
        EXPECT_EQ(choose_install_dir(c, "désinstaller vornel", std::nullopt),
                  normalize_install_dir(default_install_dir()));
    }
}

TEST(FolderChoice, AnEmptyLocalAppDataGivesTheDefaultFolderUnderTheCurrentOne) {
    ProductKeysCleared cleared;
    TempDir temp;
    RunOptions options;
    options.env[L"LOCALAPPDATA"] = L"";
    options.cwd = temp.path();
    const ProcessResult run = run_process(installer_exe(), L"--no-registry --silent --no-shortcuts", options);
    const std::wstring dir = temp / L"Programs\\Vornel";
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_TRUE(exists(dir + L"\\Vornel.exe"));
}

TEST(FolderChoice, WithoutDirTheDefaultFolderUnderLocalAppData) {
    ProductKeysCleared cleared;
    TempDir temp;
    RunOptions options;
    options.env[L"LOCALAPPDATA"] = temp.path();
    const ProcessResult run =
        run_process(installer_exe(), L"--no-registry --silent --no-shortcuts", options);
    const std::wstring dir = temp / L"Programs\\Vornel";
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_TRUE(exists(dir + L"\\Vornel.exe"));
}

TEST(FolderChoice, WithoutAnyEnvironmentTheFolderIsUnderDriveC) {
    ProductKeysCleared cleared;
    // Neither LOCALAPPDATA nor USERPROFILE: C:\Programs\Vornel. An uninstall of that
    // (missing) folder names it in its message and changes nothing.
    RunOptions options;
    options.env[L"LOCALAPPDATA"] = std::nullopt;
    options.env[L"USERPROFILE"] = std::nullopt;
    const ProcessResult run =
        run_process(installer_exe(), L"--silent --no-registry --no-shortcuts --uninstall", options);
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_EQ(run.err, "erreur : Vornel n'est pas installé dans « C:\\Programs\\Vornel ».\n");
}

}  // namespace
}  // namespace vornel::test
