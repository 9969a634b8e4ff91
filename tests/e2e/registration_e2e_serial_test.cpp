// What a silent install leaves in the per-user registry, and how a later run
// finds the installation again: the built installer, run under Wine.

#include <gtest/gtest.h>

#include "common/product.h"
#include "engine/payload.h"
#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// Runs the built installer silently as a child process, then compares the raw registry values, the
// output and the files it left with what the chosen options call for. The fixture gives each test
// a temporary folder and adds the options the runs share, while the tests add the target folder
// and the registry switches. The child and the test use the same per-user registry, so what one
// run writes is what the next run in that test reads, and the order of the installs within a test
// matters.
std::string last_line(const std::string& out) {
    std::string text = out;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // With no newline left, rfind gives npos and npos + 1 wraps to 0, so the whole text is
    // returned. "a\nb\n" gives "b", as only one trailing newline was dropped.
    return text.substr(text.rfind('\n') + 1);
}

std::string result_line(const std::wstring& dir) { return "Vornel 0.1.0 est installé dans " + narrow(dir); }

class RegistrationTest : public ::testing::Test {
protected:
    // The default install folder lies inside the test's own folder.
    ProcessResult install(const std::wstring& args) {
        RunOptions options;
        // A run without "--dir" may fall back to a folder under LOCALAPPDATA; without this line it
        // would land in the real profile and outlive the test.
        options.env[L"LOCALAPPDATA"] = temp / L"local";
        return run_process(installer_exe(), L"--silent --no-shortcuts " + args, options);
    }
    ProcessResult install_into(const std::wstring& dir, const std::wstring& extra = L"") {
        // The folder is quoted because the tests use paths with spaces; extra options follow after
        // one space.
        return install(L"--dir " + quote_arg(dir) + (extra.empty() ? L"" : L" " + extra));
    }

    // Members are destroyed in reverse order, so the temporary folder goes first and the key guard
    // last.
    ProductKeysCleared keys;
    TempDir temp;
};

TEST_F(RegistrationTest, ASilentInstallWritesTheEntryAndTheAssociation) {
    const std::wstring f = temp / L"Jeux vid\u00e9o\\Vornel";
    const ProcessResult run = install_into(f);
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(last_line(run.out), result_line(f));

    // The expected entry depends on both the folder and the size of the installer file, so it is
    // computed here and not written out as constants.
    const auto entry = expected_uninstall_entry(f, file_size(installer_exe()));
    for (const auto& [name, value] : entry) EXPECT_EQ(read_raw(UNINSTALL_KEY, name), value) << narrow(name);
    // The loop above finds missing or wrong values only; the equal count also rules out an extra
    // one.
    EXPECT_EQ(value_names(UNINSTALL_KEY).size(), entry.size());

    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
    // The type is named by the value's name, and its data is an empty string: two zero bytes, the
    // UTF-16 terminator alone.
    EXPECT_EQ(read_raw(CLASSES_OPEN_WITH_KEY, L"Vornel.Projet"), (RawValue{REG_SZ, {0, 0}}));
    EXPECT_EQ(read_raw(CLASSES_TYPE_KEY, L""), sz(L"Projet Vornel"));
    EXPECT_EQ(read_raw(CLASSES_ICON_KEY, L""), sz(f + L"\\Vornel.ico"));
    // The quotes keep a path with a space, such as "Jeux vidéo", in one piece, and do the same for
    // the file name that Windows puts in place of %1.
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + f + L"\\Vornel.exe\" \"%1\""));
}

TEST_F(RegistrationTest, ARelativeDirIsWrittenEverywhereAsTheAbsoluteFolder) {
    // "sub\Vornel" from the case's folder, shortcuts made by the stand-in
    // PowerShell as marker files under a root of the case's own.
    const std::wstring f = temp / L"sub\\Vornel";
    const std::wstring root = temp / L"Raccourcis";
    // The fixture's install() would add "--no-shortcuts" and sets no working folder, so this test
    // builds its own command line.
    RunOptions options;
    options.cwd = temp.path();
    options.env[L"VORNEL_FAKE_PS_ACT"] = L"1";
    const ProcessResult run = run_process(
        installer_exe(), L"--silent --no-desktop --dir sub\\Vornel --shortcut-dir " + quote_arg(root), options);
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(last_line(run.out), result_line(f));
    EXPECT_TRUE(exists(f + L"\\Vornel.exe"));

    const auto entry = expected_uninstall_entry(f, file_size(installer_exe()));
    for (const auto& [name, value] : entry) EXPECT_EQ(read_raw(UNINSTALL_KEY, name), value) << narrow(name);
    EXPECT_EQ(read_raw(CLASSES_ICON_KEY, L""), sz(f + L"\\Vornel.ico"));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + f + L"\\Vornel.exe\" \"%1\""));
    // The shortcut's target, working folder, icon and description.
    const std::string folder = narrow(f);
    EXPECT_EQ(read_file(root + L"\\Menu D\u00e9marrer\\Vornel.lnk"),
              folder + "\\Vornel.exe\n" + folder + "\n" + folder + "\\Vornel.ico,0\n" +
                  "L'atelier pour cr\u00e9er ton metroidvania, sans code.\n");
}

TEST_F(RegistrationTest, ALaterRunWithoutDirInstallsIntoTheRegisteredFolder) {
    const std::wstring f = temp / L"ailleurs\\Vornel";
    ASSERT_EQ(install_into(f).exit_code, 0u);
    make_dirs(temp / L"local\\Programs\\Vornel");
    write_file(temp / L"local\\Programs\\Vornel\\Vornel.exe", "MZ");  // the default folder holds one too

    // Both folders now hold a Vornel.exe, so only the entry written by the first install can lead
    // this run to the right one.
    const ProcessResult again = install(L"");
    ASSERT_EQ(again.exit_code, 0u) << again.err;
    EXPECT_EQ(last_line(again.out), result_line(f));
    // Two bytes still: an install into the default folder would have replaced this file.
    EXPECT_EQ(read_file(temp / L"local\\Programs\\Vornel\\Vornel.exe"), "MZ");
}

TEST_F(RegistrationTest, ARunWithoutDirAndWithoutInstallationUsesTheDefaultFolder) {
    const std::wstring registered = temp / L"vide";
    make_dirs(registered);
    write_sz(UNINSTALL_KEY, L"InstallLocation", registered);  // no Vornel.exe there

    const ProcessResult run = install(L"--no-registry");
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(last_line(run.out), result_line(temp / L"local\\Programs\\Vornel"));
}

TEST_F(RegistrationTest, NoAssociationRemovesOnlyThisFoldersAssociation) {
    const std::wstring f = temp / L"un\\Vornel";
    const std::wstring g = temp / L"deux\\Vornel";
    ASSERT_EQ(install_into(f).exit_code, 0u);

    ProcessResult run = install_into(g, L"--no-association");
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    // The second install moved the uninstall entry to the second folder, but the open command
    // still names the first, so that association has to stay.
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + f + L"\\Vornel.exe\" \"%1\""));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(g));

    run = install_into(f, L"--no-association");
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    // This time the open command names the folder being installed into, so "--no-association"
    // takes the association away.
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
    EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(f));
}

TEST_F(RegistrationTest, NoRegistryTouchesNothing) {
    const std::wstring f = temp / L"Vornel";
    // An association that already points at the target folder is the case "--no-association" would
    // remove; "--no-registry" must leave even that one alone.
    write_sz(CLASSES_EXTENSION_KEY, L"", L"Vornel.Projet");
    write_sz(CLASSES_COMMAND_KEY, L"", L"\"" + f + L"\\Vornel.exe\" \"%1\"");

    const ProcessResult run = install_into(f, L"--no-registry");
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.out.find("Enregistrement dans Windows"), std::string::npos);
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + f + L"\\Vornel.exe\" \"%1\""));
    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
}

TEST_F(RegistrationTest, RefusedRegistryWritesBecomeWarnings) {
    // Volatile keys take no lasting subkeys: the entry's parent key and the
    // extension key are made volatile.
    VolatileUninstallParent parent;
    if (!parent.ready()) GTEST_SKIP() << "the per-user Uninstall key holds other entries or values";
    // A volatile key still accepts values, so this refuses the lasting subkeys below the extension
    // but not its own default value.
    create_volatile_key(CLASSES_EXTENSION_KEY);

    const std::wstring f = temp / L"Vornel";
    const ProcessResult run = install_into(f);
    EXPECT_EQ(run.exit_code, 0u);
    // The system's own text for the error is looked up, so the expected warnings don't depend on
    // the language it is given in.
    const std::string refused = os_error_text(ERROR_CHILD_MUST_BE_VOLATILE);
    EXPECT_EQ(run.err, "attention : Vornel n'a pas pu être ajouté à la liste des applications : " + refused +
                           "\n"
                           "attention : Les fichiers .vornel n'ont pas pu être associés à Vornel : " +
                           refused + "\n");
    EXPECT_EQ(last_line(run.out), result_line(f));
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    // The default value went in before the open-with subkey was refused. The association stops
    // there, which is why the type key checked below doesn't exist either.
    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
    EXPECT_FALSE(key_exists(CLASSES_OPEN_WITH_KEY));
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
}

}  // namespace
}  // namespace vornel::test
