// The built installer, run the way a user or a script runs it.

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vornel::test {
namespace {

// Compared with the whole standard output, so the wording, the order and the padding of the
// percentages all have to match, and one extra line fails the test.
const std::string EXPECTED_STEPS =
    "[  4 %] Préparation du dossier…\n"
    "[ 12 %] Décompression de Vornel…\n"
    "[ 35 %] Copie de Vornel…\n"
    "[ 60 %] Création du programme de désinstallation…\n"
    "[100 %] Terminé\n";

// The switches leave out shortcuts and registry entries, which limits the run to its folder. The
// path is quoted so that a space in it cannot split the argument.
ProcessResult install_into(const std::wstring& dir, const std::wstring& extra = L"") {
    std::wstring args = L"--silent --no-shortcuts --no-registry --dir " + quote_arg(dir);
    if (!extra.empty()) args += L" " + extra;
    return run_process(installer_exe(), args);
}

TEST(SilentInstall, WritesTheThreeFilesAndReportsEachStep) {
    TempDir temp;
    const std::wstring dir = temp / L"Programs\\Vornel";
    const ProcessResult run = install_into(dir);
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, EXPECTED_STEPS + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_EQ(list_dir(dir), (std::vector<std::wstring>{L"D\u00e9sinstaller Vornel.exe", L"Vornel.exe", L"Vornel.ico"}));
    EXPECT_EQ(read_file(dir + L"\\Vornel.exe"), read_file(standin_exe()));
    // The uninstaller is the installer's own program under another name, byte for byte.
    EXPECT_EQ(read_file(dir + L"\\D\u00e9sinstaller Vornel.exe"), read_file(installer_exe()));
    EXPECT_EQ(read_file(dir + L"\\Vornel.ico"), read_file(source_path(L"assets\\Vornel.ico")));
}

}  // namespace
}  // namespace vornel::test
