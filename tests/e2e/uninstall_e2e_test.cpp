// Uninstalling with the built programs, the way Windows' list of
// applications runs the uninstaller copy, and the way a script runs the
// installer with "--uninstall". Registration and shortcuts stay off here; the
// serial tests run the same with everything on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/processes.h"
#include "support/process_watch.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

using Names = std::vector<std::wstring>;

const std::wstring UNINSTALLER = L"D\u00e9sinstaller Vornel.exe";
const Names INSTALLED = {UNINSTALLER, L"Vornel.exe", L"Vornel.ico"};
const std::wstring FLAGS_OFF = L"--no-shortcuts --no-registry";
const std::string STEPS_FLAGS_OFF =
    "[ 10 %] V\u00e9rification\u2026\n"
    "[ 80 %] Suppression des fichiers\u2026\n"
    "[100 %] Termin\u00e9\n";

// This process's current folder for a while.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder) {
        GetCurrentDirectoryW(MAX_PATH, saved_);
        EXPECT_TRUE(SetCurrentDirectoryW(folder.c_str())) << narrow(folder);
    }
    ~CurrentFolder() { restore(); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    void restore() const { SetCurrentDirectoryW(saved_); }

private:
    wchar_t saved_[MAX_PATH] = {};
};

void install(const std::wstring& dir) {
    const ProcessResult run = run_process(installer_exe(), L"--silent " + FLAGS_OFF + L" --dir " + quote_arg(dir));
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    ASSERT_EQ(list_dir(dir), INSTALLED);
}

TEST(UninstallerCopy, RemovesItselfAndTheEmptiedFolderAfterItHasEnded) {
    const ScopedEnvVar x(L"x", L"leurre");  // what "!x!" would become, were it expanded
    struct {
        std::wstring folder;  // under the case's temporary folder
        Names decoys;         // siblings named as a misreading of the folder's name would name them
        bool project;         // the user saved a project in the install folder
    } cases[] = {
        {L"Programs\\Vornel", {}, false},
        {L"Programs\\Vornel", {}, true},
        {L"Jeux & %PATH% !x! (\u00e7a^)", {L"Jeux & %PATH% leurre (\u00e7a^)", L"Jeux & %PATH% !x! (\u00e7a)"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.folder) + (c.project ? " with a project" : ""));
        TempDir temp;
        const std::wstring dir = temp / c.folder;
        ASSERT_NO_FATAL_FAILURE(install(dir));
        if (c.project) write_file(dir + L"\\Mon jeu.vornel", "{}");
        for (const auto& d : c.decoys) {
            make_dirs(temp / d);
            write_file(temp / d + L"\\" + UNINSTALLER, "leurre");
        }
        const std::wstring copy = dir + L"\\" + UNINSTALLER;

        Names at_exit;
        // The entry's quiet command: the copy's path in quotes, then the two options.
        const ProcessResult run =
            run_process_watching_exit(copy, L"--uninstall --silent " + FLAGS_OFF, [&] { at_exit = list_dir(dir); });
        EXPECT_EQ(run.exit_code, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, STEPS_FLAGS_OFF + "Vornel a \u00e9t\u00e9 d\u00e9sinstall\u00e9 de " + narrow(dir) + "\n");
        EXPECT_EQ(at_exit, c.project ? (Names{UNINSTALLER, L"Mon jeu.vornel"}) : Names{UNINSTALLER})
            << "the copy outlives its own process";

        const bool gone = wait_until([&] { return !exists(copy) && (c.project || !exists(dir)); });
        EXPECT_TRUE(gone) << "still there after 15 s";
        if (c.project) {
            EXPECT_EQ(list_dir(dir), Names{L"Mon jeu.vornel"});
        }
        for (const auto& d : c.decoys) EXPECT_EQ(read_file(temp / d + L"\\" + UNINSTALLER), "leurre") << narrow(d);
    }
}

TEST(UninstallerCopy, RemovesItselfFromAFolderPast300Characters) {
    TempDir temp;
    const std::wstring parent = temp / (L"Programs\\" + std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b'));
    const std::wstring dir = parent + L"\\Vornel";
    ASSERT_GT(dir.size(), 300u);
    ASSERT_NO_FATAL_FAILURE(install(dir));
    // Wine starts no program by a path past MAX_PATH, whatever its form, but
    // does start one named relative to its own current folder, which may be
    // that long. The copy itself runs in another folder, started as the
    // entry's quiet command starts it.
    const CurrentFolder inside(dir);
    Names at_exit;
    RunOptions options;
    options.cwd = temp.path();
    options.at_exit = [&] {
        inside.restore();  // before the deletion: a current folder cannot be removed
        at_exit = list_dir(dir);
    };
    const ProcessResult run = run_process(UNINSTALLER, L"--uninstall --silent " + FLAGS_OFF, options);
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, STEPS_FLAGS_OFF + "Vornel a \u00e9t\u00e9 d\u00e9sinstall\u00e9 de " + narrow(dir) + "\n");
    EXPECT_EQ(at_exit, Names{UNINSTALLER}) << "the copy outlives its own process";
    EXPECT_TRUE(wait_until([&] { return !exists(dir); })) << "copy or folder still there after 15 s";
    EXPECT_EQ(list_dir(parent), Names{});
}

TEST(UninstallerCopy, APingPlantedWhereTheInterpreterLooksNeverRuns) {
    // Each kind of program that a bare "ping" would find, planted in the
    // copy's temporary folder (the interpreter's working folder) or beside
    // the copy. Each leaves a trace if it starts: the stand-in PowerShell
    // writes its program.txt into VORNEL_FAKE_PS_RECORD, a batch file a line.
    const Names planted = {L"ping.bat", L"ping.cmd", L"ping.com", L"ping.exe"};
    for (const bool beside_the_copy : {false, true}) {
        SCOPED_TRACE(beside_the_copy ? "planted in the install folder" : "planted in the temporary folder");
        TempDir temp;
        TempDir temporary;
        TempDir traces;
        const std::wstring dir = temp / L"Programs\\Vornel";
        ASSERT_NO_FATAL_FAILURE(install(dir));
        const std::wstring folder = beside_the_copy ? dir : temporary.path();
        for (const auto& name : planted) {
            if (name.ends_with(L".bat") || name.ends_with(L".cmd"))
                write_file(folder + L"\\" + name, "@echo ran>\"" + narrow(traces / name) + ".txt\"\r\n");
            else
                copy_file(build_path(L"fake_powershell\\powershell.exe"), folder + L"\\" + name);
        }
        const std::wstring copy = dir + L"\\" + UNINSTALLER;

        Names at_exit;
        RunOptions options;
        options.env[L"TMP"] = temporary.path();
        options.env[L"TEMP"] = temporary.path();
        options.env[L"VORNEL_FAKE_PS_RECORD"] = traces.path();
        options.at_exit = [&] { at_exit = list_dir(dir); };
        const ProcessResult run = run_process(copy, L"--uninstall --silent " + FLAGS_OFF, options);
        EXPECT_EQ(run.exit_code, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, STEPS_FLAGS_OFF + "Vornel a \u00e9t\u00e9 d\u00e9sinstall\u00e9 de " + narrow(dir) + "\n");
        Names expected_at_exit = beside_the_copy ? planted : Names{};
        expected_at_exit.insert(expected_at_exit.begin(), UNINSTALLER);
        EXPECT_EQ(at_exit, expected_at_exit) << "the copy outlives its own process";

        const bool gone = wait_until([&] { return !exists(copy) && (beside_the_copy || !exists(dir)); });
        EXPECT_TRUE(gone) << "still there after 15 s";
        if (beside_the_copy) {
            EXPECT_EQ(list_dir(dir), planted) << "files of the user's keep the folder";
        }
        EXPECT_EQ(list_dir(traces.path()), Names{}) << "a planted program ran";
        for (const auto& name : planted) EXPECT_TRUE(exists(folder + L"\\" + name)) << narrow(name);
    }
}

TEST(UninstallerCopy, ARelativeDirIsTheFolderUnderItsCurrentOne) {
    // The interpreter that deletes the copy runs elsewhere: it gets the
    // absolute folder, whatever the copy was told.
    struct {
        const wchar_t* dir_arg;
        const wchar_t* cwd;  // under the case's temporary folder
    } cases[] = {{L".", L"Programs\\Vornel"}, {L"Vornel", L"Programs"}, {L"..\\Vornel\\", L"Programs\\Vornel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.dir_arg));
        TempDir temp;
        const std::wstring dir = temp / L"Programs\\Vornel";
        ASSERT_NO_FATAL_FAILURE(install(dir));
        const std::wstring copy = dir + L"\\" + UNINSTALLER;
        RunOptions options;
        options.cwd = temp / c.cwd;
        const ProcessResult run =
            run_process(copy, L"--uninstall --silent " + FLAGS_OFF + L" --dir " + c.dir_arg, options);
        EXPECT_EQ(run.exit_code, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, STEPS_FLAGS_OFF + "Vornel a \u00e9t\u00e9 d\u00e9sinstall\u00e9 de " + narrow(dir) + "\n");
        EXPECT_TRUE(wait_until([&] { return !exists(dir); })) << "copy or folder still there after 15 s";
        EXPECT_EQ(list_dir(temp.path()), Names{L"Programs"});
        EXPECT_EQ(list_dir(temp / L"Programs"), Names{});
    }
}

TEST(UninstallByInstaller, CopyAndFolderGoAtOnce) {
    TempDir temp;
    const std::wstring dir = temp / L"Programs\\Vornel";
    ASSERT_NO_FATAL_FAILURE(install(dir));
    bool left_at_exit = true;
    const ProcessResult run =
        run_process_watching_exit(installer_exe(), L"--uninstall --silent " + FLAGS_OFF + L" --dir " + quote_arg(dir),
                                  [&] { left_at_exit = exists(dir); });
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, STEPS_FLAGS_OFF + "Vornel a \u00e9t\u00e9 d\u00e9sinstall\u00e9 de " + narrow(dir) + "\n");
    EXPECT_FALSE(left_at_exit) << "nothing is left for a deferred deletion";
    EXPECT_TRUE(is_dir(temp / L"Programs"));
}

TEST(UninstallFailure, OneErrorLineExitOneAndNothingChanged) {
    TempDir temp;
    const std::wstring missing = temp / L"Absent\\Vornel";
    struct {
        std::wstring dir_arg;
        std::string err;
    } cases[] = {
        {quote_arg(missing),
         "erreur : Vornel n'est pas install\u00e9 dans \u00ab " + narrow(missing) + " \u00bb.\n"},
        {L"\\", "erreur : Vornel n'est pas install\u00e9 dans \u00ab  \u00bb.\n"},  // the folder's text is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.dir_arg));
        const ProcessResult run =
            run_process(installer_exe(), L"--uninstall --silent " + FLAGS_OFF + L" --dir " + c.dir_arg);
        EXPECT_EQ(run.exit_code, 1u);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "[ 10 %] V\u00e9rification\u2026\n");
    }
    EXPECT_FALSE(exists(temp / L"Absent"));
}

TEST(UninstallFailure, ApplicationRunningFromTheFolder) {
    TempDir temp;
    const std::wstring dir = temp / L"Programs\\Vornel";
    ASSERT_NO_FATAL_FAILURE(install(dir));
    const std::wstring exe = dir + L"\\Vornel.exe";
    const ScopedEnvVar no_mark(L"VORNEL_STANDIN_MARK", std::nullopt);
    ASSERT_TRUE(launch_app(dir).ok());  // the installed Vornel.exe is the stand-in
    ASSERT_TRUE(wait_until([&] { return !processes_running(exe).empty(); }));

    const ProcessResult run = run_process(dir + L"\\" + UNINSTALLER, L"--uninstall --silent " + FLAGS_OFF);
    terminate_processes(exe);
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_EQ(run.err, "erreur : Vornel est encore ouvert. Ferme-le, puis r\u00e9essaie.\n");
    EXPECT_EQ(run.out, "[ 10 %] V\u00e9rification\u2026\n");
    EXPECT_EQ(list_dir(dir), INSTALLED);
}

}  // namespace
}  // namespace vornel::test
