// The uninstall sequence run inside the test program, on real folders. This
// program is never the folder's uninstaller copy, so the copy is deleted at
// once. The product's registry keys and the user's shortcuts are left alone
// here (registration off, shortcuts under a folder of the case's own).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/paths.h"
#include "engine/processes.h"
#include "engine/shortcuts.h"
#include "engine/test_seams.h"
#include "engine/uninstall.h"
#include "support/process_watch.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

using Reports = std::vector<std::pair<float, std::string>>;
using Names = std::vector<std::wstring>;

// The name lists keep the order in which list_dir gives its entries, since tests compare the two
// vectors element by element; a new name has to go in at its sorted place.
const std::wstring UNINSTALLER = L"D\u00e9sinstaller Vornel.exe";
const Names INSTALLED = {UNINSTALLER, L"Vornel.exe", L"Vornel.ico"};
// INSTALLED plus two .tmp names, which the uninstall has to remove as well for the folder to end
// up empty.
const Names EVERY_NAME_OF_OURS = {UNINSTALLER, L"Vornel.exe", L"Vornel.exe.tmp", L"Vornel.ico", L"Vornel.tmp"};

// The refusal given at the check stage, before anything is deleted. A file that turns out to be
// held during deletion gives a longer message, spelled out in the tests below.
const std::string STILL_OPEN = "Vornel est encore ouvert. Ferme-le, puis r\u00e9essaie.";

// A folder as an install leaves it, and the sequence's record of one run.
class UninstallTest : public ::testing::Test {
protected:
    UninstallTest() : dir(temp / L"Programs\\Vornel") {
        make_dirs(dir);
        options.dir = dir;
        // With shortcuts off the run skips its 0.30 shortcut step, which is why FILES_ONLY goes
        // from 0.10 straight to 0.80.
        options.shortcuts = false;
        options.register_ = false;
        options.associate = false;
    }

    // Each file holds its own name as its content, so a test can later tell an untouched file from
    // one that was rewritten.
    void put(const Names& names) {
        for (const auto& name : names) write_file(dir + L"\\" + name, narrow(name));
    }

    // Progress is appended to reports and never cleared here, so a test that runs the sequence
    // again and compares reports must clear them first. Each step's text is copied into a
    // std::string and outlives the callback.
    Result<Outcome> uninstall() {
        return run_uninstall(options, [this](float f, std::string_view step) { reports.emplace_back(f, step); });
    }

    // Must stay declared before dir: members are initialised in declaration order, and dir's
    // initialiser reads temp.
    TempDir temp;
    std::wstring dir;
    InstallOptions options;
    Reports reports;
};

const Reports FILES_ONLY = {{0.10f, "V\u00e9rification\u2026"}, {0.80f, "Suppression des fichiers\u2026"}, {1.0f, "Termin\u00e9"}};
// A run that ends with just this report was stopped before the shortcut and file steps were
// announced.
const Reports CHECK_ONLY = {{0.10f, "V\u00e9rification\u2026"}};

TEST_F(UninstallTest, RemovesOurFilesTheCopyAndTheEmptiedFolder) {
    put(EVERY_NAME_OF_OURS);
    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().warnings, std::vector<std::string>{});
    EXPECT_FALSE(result.value().self_delete.has_value()) << "only the copy itself hands its deletion back";
    EXPECT_EQ(reports, FILES_ONLY);
    EXPECT_FALSE(exists(dir));
    EXPECT_TRUE(is_dir(temp / L"Programs")) << "nothing above the install folder goes";
}

TEST_F(UninstallTest, KeepsEverythingOfTheUsersAndTheFolderWithIt) {
    // The third case shows that a name close to ours, the copy's name with a .tmp ending, counts
    // as the user's. The fourth shows that the run still succeeds when Vornel.exe is already gone.
    struct {
        const char* what;
        Names ours;   // put there by the install
        Names users;  // put there by the user (a '\' ending: a folder)
    } cases[] = {
        {"a project", INSTALLED, {L"Mon jeu.vornel"}},
        {"an exported game in a folder", INSTALLED, {L"Export\\"}},
        {"a leftover copy being written", INSTALLED, {L"D\u00e9sinstaller Vornel.tmp"}},
        {"a project, no application any more", {UNINSTALLER, L"Vornel.ico"}, {L"Mon jeu.vornel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // The previous case ended by removing the whole folder, so it is made anew for each one.
        make_dirs(dir);
        put(c.ours);
        for (const auto& name : c.users) {
            if (name.back() == L'\\') make_dirs(dir + L"\\" + name);
            else write_file(dir + L"\\" + name, "{}");
        }
        const auto result = uninstall();
        ASSERT_TRUE(result.ok()) << result.error().text;
        EXPECT_EQ(reports, FILES_ONLY);
        Names left;
        for (auto name : c.users) {
            // The ending backslash is just the table's mark for a folder; list_dir gives the bare
            // name, so "Export\" is expected as "Export".
            if (name.back() == L'\\') name.pop_back();
            left.push_back(name);
        }
        EXPECT_EQ(list_dir(dir), left);
        remove_tree(dir);
    }
}

// DeleteFileW refuses a file that carries the read-only attribute, so an emptied folder here means
// the run got past the mark on each name, the uninstaller copy included.
TEST_F(UninstallTest, ReadOnlyFilesGoLikeAnyOther) {
    put(EVERY_NAME_OF_OURS);
    for (const auto& name : EVERY_NAME_OF_OURS)
        ASSERT_TRUE(SetFileAttributesW((dir + L"\\" + name).c_str(), FILE_ATTRIBUTE_READONLY));
    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_FALSE(exists(dir));
}

TEST_F(UninstallTest, FolderThatIsNotThereChangesNothing) {
    const std::wstring file = temp / L"un fichier";
    write_file(file, "x");
    // The last path ends in a lone low surrogate, which has no UTF-8 form, so the message must
    // show U+FFFD in its place. That expected text is written out by hand rather than taken from
    // narrow(), and the character is built with wchar_t() because a literal may not name a
    // surrogate.
    struct {
        std::wstring dir;
        std::string shown;
    } cases[] = {
        {temp / L"Ailleurs\\Vornel", narrow(temp / L"Ailleurs\\Vornel")},
        {file, narrow(file)},  // a file is no install folder
        {L"", ""},
        {temp / (std::wstring(L"V") + wchar_t(0xDC00)), narrow(temp.path()) + "\\V\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        reports.clear();
        options.dir = c.dir;
        const auto result = uninstall();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text, "Vornel n'est pas install\u00e9 dans \u00ab " + c.shown + " \u00bb.");
        // The check is announced before the folder is looked at, so even an empty path leaves this
        // one report.
        EXPECT_EQ(reports, CHECK_ONLY);
    }
    EXPECT_EQ(read_file(file), "x");
}

TEST_F(UninstallTest, RunningApplicationStopsItBeforeAnyChange) {
    put(INSTALLED);
    const std::wstring exe = dir + L"\\Vornel.exe";
    {
        // Another program holds the application open without letting anyone write.
        HANDLE held = CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const auto result = uninstall();
        // Closed before the assertions: a failing ASSERT returns from the test at once and would
        // leave the handle open, blocking the removal of the file.
        CloseHandle(held);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text, STILL_OPEN);
        EXPECT_EQ(reports, CHECK_ONLY);
        EXPECT_EQ(list_dir(dir), INSTALLED);
    }
    {
        // The application itself runs from the folder.
        copy_file(standin_exe(), exe);
        const ScopedEnvVar no_mark(L"VORNEL_STANDIN_MARK", std::nullopt);
        ASSERT_TRUE(launch_app(dir).ok());
        // The process has to be visible before the uninstall starts, or the run could find nothing
        // open and go ahead.
        ASSERT_TRUE(wait_until([&] { return !processes_running(exe).empty(); }));
        reports.clear();
        const auto result = uninstall();
        // Ended before the assertions, so that a failing ASSERT does not leave the program running
        // from the folder.
        terminate_processes(exe);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text, STILL_OPEN);
        EXPECT_EQ(reports, CHECK_ONLY);
        EXPECT_EQ(list_dir(dir), INSTALLED);
        // list_dir compares names alone; this shows that the bytes of the application did not
        // change either.
        EXPECT_EQ(read_file(exe), read_file(standin_exe()));
    }
}

TEST_F(UninstallTest, ARunningReadOnlyApplicationStopsItBeforeAnyChange) {
    // Windows refuses the write-open of a read-only file with 5 whether it
    // runs or not (Wine as root does not refuse; asked for here).
    const ScopedReadOnlyEnforcement refusals;
    // Shortcuts are switched on here to prove the order: the open application must be noticed
    // before the shortcut step, not just before the file step.
    options.shortcuts = true;
    options.shortcut_root = temp / L"Raccourcis";
    const std::wstring shortcut = *options.shortcut_root + L"\\Menu D\u00e9marrer\\Vornel.lnk";
    make_dirs(*options.shortcut_root + L"\\Menu D\u00e9marrer");
    write_file(shortcut, narrow(dir) + "\\Vornel.exe\n");  // what the stand-in PowerShell would drop
    const ScopedEnvVar act(L"VORNEL_FAKE_PS_ACT", L"1");
    put(INSTALLED);
    const std::wstring exe = dir + L"\\Vornel.exe";
    copy_file(standin_exe(), exe);
    ASSERT_TRUE(SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY));
    const ScopedEnvVar no_mark(L"VORNEL_STANDIN_MARK", std::nullopt);
    ASSERT_TRUE(launch_app(dir).ok());
    ASSERT_TRUE(wait_until([&] { return !processes_running(exe).empty(); }));
    const auto result = uninstall();
    terminate_processes(exe);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, STILL_OPEN);
    EXPECT_EQ(reports, CHECK_ONLY);
    EXPECT_EQ(list_dir(dir), INSTALLED);
    EXPECT_EQ(read_file(exe), read_file(standin_exe()));
    EXPECT_TRUE(GetFileAttributesW(exe.c_str()) & FILE_ATTRIBUTE_READONLY) << "the mark is back";
    EXPECT_TRUE(exists(shortcut)) << "the shortcuts stay";
}

TEST_F(UninstallTest, AReadOnlyFileThatCannotBeDeletedKeepsItsMark) {
    put(EVERY_NAME_OF_OURS);
    const std::wstring ico = dir + L"\\Vornel.ico";
    ASSERT_TRUE(SetFileAttributesW(ico.c_str(), FILE_ATTRIBUTE_READONLY));
    // Reading and writing are shared but deleting is not, so DeleteFileW fails with a sharing
    // violation for as long as this handle is open.
    HANDLE held = CreateFileW(ico.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto result = uninstall();
    CloseHandle(held);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text,
              "Vornel est encore ouvert. Ferme-le (et les jeux export\u00e9s lanc\u00e9s depuis ce dossier), puis "
              "r\u00e9essaie.");
    // Vornel.exe is missing from the list because it is deleted before the icon; the run stops at
    // the icon and does not reach the remaining names.
    EXPECT_EQ(list_dir(dir), (Names{UNINSTALLER, L"Vornel.exe.tmp", L"Vornel.ico", L"Vornel.tmp"}));
    EXPECT_TRUE(GetFileAttributesW(ico.c_str()) & FILE_ATTRIBUTE_READONLY) << "the file stays as it was found";
}

TEST_F(UninstallTest, FileThatCannotBeDeletedEndsTheRunThere) {
    // Together the two cases pin the order of deletion. With Vornel.ico blocked, Vornel.exe is
    // already gone; with Vornel.tmp blocked, Vornel.ico is gone too. Vornel.exe.tmp and the
    // uninstaller copy are still there both times, so a run that fails can be started again from
    // the copy.
    struct {
        std::wstring blocked;
        bool held;  // held open without delete sharing; otherwise a folder of that name
        std::string message;
        Names left;  // what stays: the blocked name, the names after it, the copy
    } cases[] = {
        {L"Vornel.ico", true,
         "Vornel est encore ouvert. Ferme-le (et les jeux export\u00e9s lanc\u00e9s depuis ce dossier), puis "
         "r\u00e9essaie.",
         {UNINSTALLER, L"Vornel.exe.tmp", L"Vornel.ico", L"Vornel.tmp"}},
        {L"Vornel.tmp", false, "",  // the folder's name goes in below
         {UNINSTALLER, L"Vornel.exe.tmp", L"Vornel.tmp"}},
    };
    cases[1].message = "Tu n'as pas le droit d'\u00e9crire dans \u00ab " + narrow(dir) +
                       " \u00bb. Choisis un dossier dans ton espace personnel, puis r\u00e9essaie.";
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.blocked));
        reports.clear();
        make_dirs(dir);
        const std::wstring blocked = dir + L"\\" + c.blocked;
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            put(EVERY_NAME_OF_OURS);
            held = CreateFileW(blocked.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        } else {
            Names files = EVERY_NAME_OF_OURS;
            // The blocked name must not be written as a file, because a folder of that name is
            // made next.
            std::erase(files, c.blocked);
            put(files);
            // DeleteFileW on a folder fails with access denied rather than a sharing violation,
            // which leads to the message about rights instead of the one about an open program.
            make_dirs(blocked);
        }
        const auto result = uninstall();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text, c.message);
        // The run ends inside the file step, so the closing 1.0 report never comes.
        EXPECT_EQ(reports, (Reports{{0.10f, "V\u00e9rification\u2026"}, {0.80f, "Suppression des fichiers\u2026"}}));
        EXPECT_EQ(list_dir(dir), c.left);
        if (c.held) {
            EXPECT_EQ(read_file(dir + L"\\" + UNINSTALLER), narrow(UNINSTALLER)) << "the copy is untouched";
        }
        remove_tree(dir);
    }
}

// The shortcut script runs in the stand-in PowerShell of the test prefix,
// which acts on marker files named like the shortcuts.
class UninstallShortcutTest : public UninstallTest {
protected:
    // The base constructor has already run, so temp is ready and the shortcuts setting it turned
    // off can be turned on again here.
    UninstallShortcutTest() : root(temp / L"Raccourcis") {
        options.shortcuts = true;
        options.shortcut_root = root;
    }
    std::wstring root;
};

TEST_F(UninstallShortcutTest, RemovesOnlyTheShortcutsIntoThisFolder) {
    const ScopedEnvVar act(L"VORNEL_FAKE_PS_ACT", L"1");
    const Names shortcuts = {root + L"\\Menu D\u00e9marrer\\Vornel.lnk", root + L"\\Bureau\\Vornel.lnk"};
    put(INSTALLED);
    // Creates both markers through the engine's own script, so the uninstall is tested against
    // what an install writes.
    ASSERT_TRUE(update_shortcuts(options, true).ok());
    for (const auto& s : shortcuts) ASSERT_TRUE(exists(s)) << narrow(s);

    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().warnings, std::vector<std::string>{});
    EXPECT_EQ(reports, (Reports{{0.10f, "V\u00e9rification\u2026"},
                                {0.30f, "Suppression des raccourcis\u2026"},
                                {0.80f, "Suppression des fichiers\u2026"},
                                {1.0f, "Termin\u00e9"}}));
    for (const auto& s : shortcuts) EXPECT_FALSE(exists(s)) << narrow(s);
    EXPECT_TRUE(is_dir(root + L"\\Menu D\u00e9marrer")) << "the shortcut folders stay";
    EXPECT_FALSE(exists(dir));

    // Shortcuts of an installation in another folder are not this one's to remove.
    InstallOptions other = options;
    other.dir = temp / L"Autre\\Vornel";
    ASSERT_TRUE(update_shortcuts(other, true).ok());
    // The first run removed the folder, and an uninstall of a missing folder would fail at the
    // check.
    make_dirs(dir);
    put(INSTALLED);
    ASSERT_TRUE(uninstall().ok());
    for (const auto& s : shortcuts) EXPECT_TRUE(exists(s)) << narrow(s);
}

TEST_F(UninstallShortcutTest, FailedShortcutScriptIsAWarningAndTheRunGoesOn) {
    const std::wstring err = temp / L"stderr.txt";
    // The warning is expected to carry the first line that has text, trimmed: the blank line and
    // the three spaces are dropped, and so is "suite" on the line after.
    write_file(err, "\r\n   Acc\u00e8s refus\u00e9 au menu D\u00e9marrer.\r\nsuite\r\n");
    const ScopedEnvVar exit_code(L"VORNEL_FAKE_PS_EXIT", L"1");
    const ScopedEnvVar stderr_bytes(L"VORNEL_FAKE_PS_STDERR", err);
    put(INSTALLED);
    const auto result = uninstall();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().warnings,
              std::vector<std::string>{
                  "Les raccourcis n'ont pas pu \u00eatre supprim\u00e9s : Acc\u00e8s refus\u00e9 au menu D\u00e9marrer."});
    // The sequence still reaches its last step, and the files are removed although the shortcuts
    // were not.
    EXPECT_EQ(reports.back(), (std::pair<float, std::string>{1.0f, "Termin\u00e9"}));
    EXPECT_FALSE(exists(dir));
}

}  // namespace
}  // namespace vornel::test
