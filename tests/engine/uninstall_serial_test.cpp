// Uninstalling with registration on: the uninstall entry and the .vornel
// association are the whole user account's, and so are the shortcuts of a
// run without a shortcut root. These cases never run beside each other.

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "common/product.h"
#include "engine/registry.h"
#include "engine/shortcuts.h"
#include "engine/test_seams.h"
#include "engine/uninstall.h"
#include "support/process_watch.h"
#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

using Names = std::vector<std::wstring>;
using Reports = std::vector<std::pair<float, std::string>>;

const std::wstring UNINSTALLER = L"D\u00e9sinstaller Vornel.exe";
// Listed in the order list_dir() returns, since one test compares the two directly.
const Names INSTALLED = {UNINSTALLER, L"Vornel.exe", L"Vornel.ico"};
// The steps of a complete run with shortcuts off; with them on, a 0.30 step comes between the
// first two. The fractions are compared exactly, so they must be the same float values the engine
// reports.
const Reports EVERY_STEP = {{0.10f, "V\u00e9rification\u2026"},
                            {0.55f, "Nettoyage de Windows\u2026"},
                            {0.80f, "Suppression des fichiers\u2026"},
                            {1.0f, "Termin\u00e9"}};

// Works in place on its own copy, and by length, so no terminator is needed.
std::wstring upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The shell allocates the path, and it must be released with CoTaskMemFree whether or not the call
// succeeded; freeing null does nothing. A failure gives an empty string.
std::wstring known_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::wstring out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) out = path;
    CoTaskMemFree(path);
    return out;
}

// An installed folder, the product's keys cleared before and after, and the
// engine run in this program with registration on and shortcuts off.
class RegisteredUninstallTest : public ::testing::Test {
protected:
    // Registration and association keep their default settings here, which the tests rely on being
    // on. Only shortcuts are switched off, so these runs leave the account's real ones alone.
    RegisteredUninstallTest() : dir(temp / L"Programs\\Vornel") {
        make_dirs(dir);
        for (const auto& name : INSTALLED) write_file(dir + L"\\" + name, "x");
        options.dir = dir;
        options.shortcuts = false;
    }

    // What an install by `folder` writes, as far as the uninstall reads it.
    static void register_folder(const std::optional<std::wstring>& location, const std::wstring& folder) {
        write_sz(UNINSTALL_KEY, L"DisplayName", L"Vornel");
        // The location is passed apart from the folder, so a test can have the entry name one
        // installation and the association another.
        if (location) write_sz(UNINSTALL_KEY, L"InstallLocation", *location);
        write_sz(CLASSES_EXTENSION_KEY, L"", L"Vornel.Projet");
        write_sz(CLASSES_TYPE_KEY, L"", L"Projet Vornel");
        // The quoted program path in this command is what shows which folder the association
        // belongs to.
        write_sz(CLASSES_COMMAND_KEY, L"", L"\"" + folder + L"\\Vornel.exe\" \"%1\"");
    }

    // Steps are appended to the reports and never cleared here, so a test that runs it repeatedly
    // must clear them itself. Each step text is copied into a string, so it outlives the callback.
    Result<Outcome> uninstall() {
        return run_uninstall(options, [this](float f, std::string_view step) { reports.emplace_back(f, step); });
    }

    ProductKeysCleared cleared;
    // Must stay ahead of dir, which the constructor derives from it: members are initialised in
    // declaration order.
    TempDir temp;
    std::wstring dir;
    InstallOptions options;
    Reports reports;
};

// The entry is removed only if its location means the folder being uninstalled; letter case and a
// final backslash make no difference. The association is judged separately, by its own command.
TEST_F(RegisteredUninstallTest, EntryGoesOnlyWhenItNamesThisFolder) {
    const std::wstring other = temp / L"Autre\\Vornel";
    make_dirs(other);
    struct {
        const char* what;
        std::optional<std::wstring> location;  // none: the entry has no "InstallLocation"
        bool removed;
    } cases[] = {
        {"this folder", dir, true},
        {"this folder in other letter case", upper(dir), true},
        {"this folder with a trailing backslash", dir + L"\\", true},
        {"another folder", other, false},
        {"no location", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // The previous round deleted the folder, so it is built again, this time with Vornel.exe
        // alone. An installation with files missing must still uninstall without a warning.
        make_dirs(dir);
        write_file(dir + L"\\Vornel.exe", "x");
        register_folder(c.location, dir);
        const auto result = uninstall();
        ASSERT_TRUE(result.ok()) << result.error().text;
        // Leaving another folder's entry in place is a normal outcome, so it adds no warning.
        EXPECT_EQ(result.value().warnings, std::vector<std::string>{});
        EXPECT_EQ(reports, EVERY_STEP);
        EXPECT_EQ(key_exists(UNINSTALL_KEY), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(read_raw(UNINSTALL_KEY, L"DisplayName"), sz(L"Vornel")) << "left unchanged";
        }
        // The association names this folder's Vornel.exe in every case.
        EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
        EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
    }
}

TEST_F(RegisteredUninstallTest, AnotherFoldersAssociationStays) {
    const std::wstring other = temp / L"Autre\\Vornel";
    // The opposite mix: the entry names this folder while the association opens files with the
    // other one. The first must go and the second stay.
    register_folder(dir, other);
    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + other + L"\\Vornel.exe\" \"%1\""));
    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
}

TEST_F(RegisteredUninstallTest, ThisFolderInItsExtendedFormTakesItsRegistrationWithIt) {
    register_folder(dir, dir);
    options.dir = L"\\\\?\\" + dir;
    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().warnings, std::vector<std::string>{});
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY)) << "no association left to a deleted Vornel.exe";
    EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
    EXPECT_FALSE(exists(dir));
}

TEST_F(RegisteredUninstallTest, ARelativeFolderLeavesTheInstallationWhosePathEndsWithItAlone) {
    // The registered installation lives in Autre\Vornel; the folder uninstalled
    // is Vornel relative to Programs, the current folder.
    const std::wstring other = temp / L"Autre\\Vornel";
    // The other installation is complete and registered, so any wrong match would show in its
    // files or its keys.
    make_dirs(other);
    for (const auto& name : INSTALLED) write_file(other + L"\\" + name, "autre");
    register_folder(other, other);
    // The text "Vornel" is also the end of the other installation's path. The option has to be
    // resolved against the current folder, giving Programs\Vornel, before it is compared with the
    // registry.
    options.dir = L"Vornel";
    wchar_t saved[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW((temp / L"Programs").c_str()));
    const auto result = uninstall();
    // The current folder belongs to the whole process, so it is restored before the next ASSERT
    // can leave the test. Windows also refuses to delete a folder that is some process's current
    // one, which would hinder the cleanup of the temporary folder.
    SetCurrentDirectoryW(saved);
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().warnings, std::vector<std::string>{});
    EXPECT_FALSE(exists(dir));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(other));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + other + L"\\Vornel.exe\" \"%1\""));
    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
    EXPECT_EQ(list_dir(other), INSTALLED);
}

TEST_F(RegisteredUninstallTest, WithoutRegistrationNothingIsReadOrChanged) {
    register_folder(dir, dir);
    // Both switches must be off for the registry to be left alone.
    options.register_ = false;
    options.associate = false;
    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    // The 0.55 step, the registry cleaning, is not reported when there is none to do; the other
    // fractions keep their values and are not rescaled.
    EXPECT_EQ(reports, (Reports{EVERY_STEP[0], EVERY_STEP[2], EVERY_STEP[3]}));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(dir));
    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + dir + L"\\Vornel.exe\" \"%1\""));
    EXPECT_FALSE(exists(dir));
}

TEST_F(RegisteredUninstallTest, RegistryRefusalsAreWarningsAndTheRunGoesOn) {
    struct {
        std::wstring refused_tree;
        std::string warning;
    } cases[] = {
        {UNINSTALL_KEY, "L'entr\u00e9e \u00ab Vornel \u00bb n'a pas pu \u00eatre retir\u00e9e de la liste des "
                        "applications : " + os_error_text(ERROR_ACCESS_DENIED)},
        {CLASSES_TYPE_KEY,
         "L'association des fichiers .vornel n'a pas pu \u00eatre retir\u00e9e : " + os_error_text(ERROR_ACCESS_DENIED)},
    };
    // Each round rebuilds the folder and registration, then refuses the deletion of one key tree.
    // The refusal ends with the round, so the next one is affected by its own refusal only.
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.refused_tree));
        reports.clear();
        make_dirs(dir);
        write_file(dir + L"\\Vornel.exe", "x");
        register_folder(dir, dir);
        const auto refusal = ScopedRegistryRefusal::of_tree_deletion(c.refused_tree, ERROR_ACCESS_DENIED);
        const auto result = uninstall();
        ASSERT_TRUE(result.ok()) << result.error().text;
        // Exactly one warning is expected, so the removal of the tree that was not refused must
        // have raised none.
        EXPECT_EQ(result.value().warnings, std::vector<std::string>{c.warning});
        EXPECT_EQ(reports, EVERY_STEP);
        EXPECT_FALSE(exists(dir));
    }
}

TEST_F(RegisteredUninstallTest, FailedDeletionLeavesEarlierStepsDoneAndLaterFilesUntouched) {
    const ScopedEnvVar act(L"VORNEL_FAKE_PS_ACT", L"1");
    options.shortcuts = true;
    // The shortcuts are made under the test's own folder, so the account's desktop and menu are
    // not touched.
    options.shortcut_root = temp / L"Raccourcis";
    const std::wstring shortcut = *options.shortcut_root + L"\\Menu D\u00e9marrer\\Vornel.lnk";
    // Leftover temporary files join the three installed ones, to show how far the deletion gets
    // before it fails.
    for (const wchar_t* name : {L"Vornel.tmp", L"Vornel.exe.tmp"}) write_file(dir + L"\\" + name, "tmp");
    register_folder(dir, dir);
    // The shortcut has to exist before the uninstall, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(update_shortcuts(options, true).ok());
    ASSERT_TRUE(exists(shortcut));

    const std::wstring ico = dir + L"\\Vornel.ico";
    // The handle shares reading and writing but not deletion, so Windows refuses to delete the
    // icon while it is open, as with a file in use.
    HANDLE held =
        CreateFileW(ico.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    reports.clear();
    const auto result = uninstall();
    // Closed before the first ASSERT, which could otherwise leave the test with the icon still
    // locked and the temporary folder impossible to remove.
    CloseHandle(held);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text,
              "Vornel est encore ouvert. Ferme-le (et les jeux export\u00e9s lanc\u00e9s depuis ce dossier), puis "
              "r\u00e9essaie.");
    // The 0.30 step appears because shortcuts are on. The list ends at 0.80: a failed run never
    // reports 1.0.
    EXPECT_EQ(reports, (Reports{EVERY_STEP[0], {0.30f, "Suppression des raccourcis\u2026"}, EVERY_STEP[1], EVERY_STEP[2]}));
    // The registry and the shortcuts are handled before the files, and a later failure does not
    // bring them back.
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
    EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
    EXPECT_FALSE(exists(shortcut));
    // Of the five files only Vornel.exe is gone. It is deleted first, the locked icon comes next
    // and stops the run, and the uninstaller and both temporary files are not reached. The
    // uninstaller is thus still there for another try.
    EXPECT_EQ(list_dir(dir), (Names{UNINSTALLER, L"Vornel.exe.tmp", L"Vornel.ico", L"Vornel.tmp"}));
    EXPECT_EQ(read_file(dir + L"\\Vornel.tmp"), "tmp");
    EXPECT_EQ(read_file(dir + L"\\" + UNINSTALLER), "x");
}

// The whole road: a silent install with everything on, then the entry's quiet
// command run by Windows' list of applications.
TEST(UninstallerCopyRegistered, RemovesEverythingOfOursThenItself) {
    const ProductKeysCleared cleared;
    const ScopedEnvVar act(L"VORNEL_FAKE_PS_ACT", L"1");  // the stand-in PowerShell makes marker shortcuts
    TempDir temp;
    const std::wstring dir = temp / L"Programs\\Vornel";
    // No shortcut root is given to the installer, so the shortcuts land in the account's real
    // Programs and Desktop folders.
    const Names shortcuts = {known_folder(FOLDERID_Programs) + L"\\Vornel.lnk",
                             known_folder(FOLDERID_Desktop) + L"\\Vornel.lnk"};
    // Clears leftovers of an earlier run, so that finding the files later proves this install made
    // them. The result is ignored because a missing file is fine.
    for (const auto& s : shortcuts) DeleteFileW(s.c_str());

    const ProcessResult installed = run_process(installer_exe(), L"--silent --dir " + quote_arg(dir));
    // These checks are ASSERTs because the uninstall below means nothing without a complete
    // install.
    ASSERT_EQ(installed.exit_code, 0u) << installed.err;
    ASSERT_EQ(installed.err, "");
    ASSERT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(dir));
    ASSERT_TRUE(key_exists(CLASSES_TYPE_KEY));
    for (const auto& s : shortcuts) ASSERT_TRUE(exists(s)) << narrow(s);

    const std::wstring copy = dir + L"\\" + UNINSTALLER;
    // Filled by the callback when the uninstaller's process exits, before the folder has had time
    // to disappear.
    Names at_exit;
    const ProcessResult run =
        run_process_watching_exit(copy, L"--uninstall --silent", [&] { at_exit = list_dir(dir); });
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    // The whole output is compared, so the steps, their order and the closing line are all fixed.
    // The reported fractions are printed as percentages: 0.55 becomes [ 55 %].
    EXPECT_EQ(run.out,
              "[ 10 %] V\u00e9rification\u2026\n"
              "[ 30 %] Suppression des raccourcis\u2026\n"
              "[ 55 %] Nettoyage de Windows\u2026\n"
              "[ 80 %] Suppression des fichiers\u2026\n"
              "[100 %] Termin\u00e9\n"
              "Vornel a \u00e9t\u00e9 d\u00e9sinstall\u00e9 de " +
                  narrow(dir) + "\n");
    // Windows does not let a running program's file be deleted, so the copy is the one file left
    // at exit. Its removal has to happen after the process ends.
    EXPECT_EQ(at_exit, Names{UNINSTALLER}) << "the copy outlives its own process";
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
    EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
    for (const auto& s : shortcuts) EXPECT_FALSE(exists(s)) << narrow(s);

    // The removal of the copy and its folder goes on after the process has exited, so the test
    // polls for it instead of checking once.
    EXPECT_TRUE(wait_until([&] { return !exists(dir); })) << "copy or folder still there after 15 s";
    // Only the product's own folder goes; its parent stays even though it is now empty.
    EXPECT_TRUE(is_dir(temp / L"Programs"));
}

}  // namespace
}  // namespace vornel::test
