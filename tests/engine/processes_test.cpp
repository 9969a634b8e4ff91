// Starting the installed application, and the interpreter that deletes the
// uninstaller copy once the uninstaller has ended (Wine's own cmd.exe and
// ping do the deleting here).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/processes.h"
#include "support/process_watch.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

const std::wstring UNINSTALLER = L"D\u00e9sinstaller Vornel.exe";

// Ends whatever still runs from an image when the case ends, passed or not.
class Reaper {
public:
    explicit Reaper(std::wstring image) : image_(std::move(image)) {}
    ~Reaper() { terminate_processes(image_); }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

private:
    std::wstring image_;
};

TEST(SelfDeleteArguments, TemplateWithEachPathTakenLiterally) {
    const std::wstring head = LR"(/d /s /c "")";
    const std::wstring after_ping = LR"(" 127.0.0.1 -n 3 >nul & del /f /q ")";
    const std::wstring middle = LR"(" >nul 2>&1 & rmdir ")";
    const std::wstring tail = LR"(" >nul 2>&1")";
    struct {
        std::wstring dir;
        bool delayed_expansion;
        std::wstring written;  // the folder as the argument text holds it
    } cases[] = {
        // Nothing to protect: the path goes in unchanged, whatever else it holds.
        {L"C:\\Users\\Jo\u00eblle\\Mes Jeux & (d\u00e9mo) ^1", false, L"C:\\Users\\Jo\u00eblle\\Mes Jeux & (d\u00e9mo) ^1"},
        {L"C:\\Jeux ^ & (x)", true, L"C:\\Jeux ^ & (x)"},  // no '!': carets are not read then
        // Every name between percent signs starts with two quotes, which no variable has.
        {L"C:\\a%PATH%b", false, L"C:\\a%\"\"PATH%\"\"b"},
        {L"C:\\100%", false, L"C:\\100%\"\""},
        {L"C:\\%%x", false, L"C:\\%\"\"%\"\"x"},
        // '!' only means something with delayed expansion on.
        {L"C:\\a!x!b ^", false, L"C:\\a!x!b ^"},
        {L"C:\\a!x!b ^", true, L"C:\\a^!x^!b ^^"},
        {L"C:\\%x%!y!", true, L"C:\\%\"\"x%\"\"^!y^!"},
        {std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b", false, L"C:\\a\uFFFDb"},  // lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.dir) + (c.delayed_expansion ? " (delayed expansion)" : ""));
        // The copy's path is the folder's with one more name, and so is the
        // ping of a system folder inside it: each written the same way.
        const std::wstring ping = L"\\System32\\ping.exe";
        EXPECT_EQ(self_delete_arguments(c.dir + ping, c.dir + L"\\" + UNINSTALLER, c.dir, c.delayed_expansion),
                  head + c.written + ping + after_ping + c.written + L"\\" + UNINSTALLER + middle + c.written + tail);
    }
}

TEST(ScheduleSelfDelete, DeletesTheCopyAndTheEmptiedFolderUnderTheirOwnPathsOnly) {
    // Variables the names below would expand to, were anything expanded.
    const ScopedEnvVar decoy(L"VORNEL_DECOY", L"leurre");
    const ScopedEnvVar x(L"x", L"leurre");
    struct Case {
        std::wstring name;                 // the install folder's name
        std::vector<std::wstring> decoys;  // sibling folders named as a misreading would name them
        bool user_file;                    // the folder also holds a project of the user's
    };
    const Case cases[] = {
        {L"Vornel \u00e0 \u00e9t\u00e9", {}, false},
        {L"Jeux %PATH% \u00e7a", {}, false},
        {L"x%VORNEL_DECOY%y", {L"xleurrey"}, false},
        {L"%VORNEL_DECOY%", {L"leurre"}, true},
        {L"%%VORNEL_DECOY%%", {L"%leurre%", L"leurre"}, false},
        {L"a!x!b", {L"aleurreb", L"ab"}, false},
        {L"x!VORNEL_DECOY!y", {L"xleurrey", L"xy"}, false},
        {L"a ^ b", {L"a  b"}, false},
        {L"(x) ^& (y) & z", {L"(x) & (y) & z"}, false},
        {L"50% !x! ^(\u00e7)", {L"50% leurre ^(\u00e7)", L"50% !x! (\u00e7)"}, false},
        {L"fin%", {}, false},
        // Long enough for the copy's path and the folder's to pass 300 characters.
        {std::wstring(250, L'v'), {}, false},
        {std::wstring(240, L'w') + L" %PATH%", {}, false},
    };
    struct Scheduled {
        TempDir parent;
        std::wstring dir;
        std::vector<std::wstring> before;  // the parent's names before the deletion
    };
    std::vector<std::unique_ptr<Scheduled>> runs;
    for (const Case& c : cases) {
        auto run = std::make_unique<Scheduled>();
        run->dir = run->parent / c.name;
        make_dirs(run->dir);
        write_file(run->dir + L"\\" + UNINSTALLER, "copie");
        if (c.user_file) write_file(run->dir + L"\\Mon jeu.vornel", "{}");
        for (const auto& d : c.decoys) {
            make_dirs(run->parent / d);
            write_file(run->parent / d + L"\\" + UNINSTALLER, "leurre");
        }
        run->before = list_dir(run->parent.path());
        schedule_self_delete(run->dir + L"\\" + UNINSTALLER, run->dir);
        runs.push_back(std::move(run));
    }
    // All at once: each interpreter waits two seconds of its own.
    const bool all_done = wait_until([&] {
        for (const auto& run : runs)
            if (exists(run->dir + L"\\" + UNINSTALLER)) return false;
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (!cases[i].user_file && exists(runs[i]->dir)) return false;
        return true;
    });
    EXPECT_TRUE(all_done) << "not everything went within 15 s";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const Scheduled& run = *runs[i];
        SCOPED_TRACE(narrow(c.name));
        EXPECT_FALSE(exists(run.dir + L"\\" + UNINSTALLER));
        std::vector<std::wstring> expected = run.before;
        if (c.user_file) {
            EXPECT_EQ(list_dir(run.dir), std::vector<std::wstring>{L"Mon jeu.vornel"});
        } else {
            std::erase(expected, c.name);
        }
        EXPECT_EQ(list_dir(run.parent.path()), expected);
        for (const auto& d : c.decoys) EXPECT_EQ(read_file(run.parent / d + L"\\" + UNINSTALLER), "leurre") << narrow(d);
    }
}

TEST(ScheduleSelfDelete, APingPlantedWhereTheInterpreterLooksNeverRuns) {
    // A bare "ping" would be looked for in the interpreter's working folder,
    // the temporary folder, before the system folder. The planted programs
    // leave a trace when they start: the stand-in PowerShell writes its
    // program.txt into VORNEL_FAKE_PS_RECORD, a batch file its own line.
    enum Where { TemporaryFolder, InstallFolder };
    struct Case {
        Where where;
        std::wstring name;
    };
    const Case cases[] = {
        {TemporaryFolder, L"ping.exe"}, {TemporaryFolder, L"ping.com"}, {TemporaryFolder, L"ping.bat"},
        {TemporaryFolder, L"ping.cmd"}, {InstallFolder, L"ping.exe"},   {InstallFolder, L"ping.com"},
        {InstallFolder, L"ping.bat"},   {InstallFolder, L"ping.cmd"},
    };
    struct Scheduled {
        TempDir temporary;  // the temporary folder of the scheduling process
        TempDir parent;
        TempDir traces;
        std::wstring dir;
        std::wstring planted;
    };
    std::vector<std::unique_ptr<Scheduled>> runs;
    for (const Case& c : cases) {
        auto run = std::make_unique<Scheduled>();
        run->dir = run->parent / L"Vornel";
        make_dirs(run->dir);
        write_file(run->dir + L"\\" + UNINSTALLER, "copie");
        run->planted = (c.where == TemporaryFolder ? run->temporary.path() : run->dir) + L"\\" + c.name;
        if (c.name.ends_with(L".bat") || c.name.ends_with(L".cmd"))
            write_file(run->planted, "@echo ran>\"" + narrow(run->traces / L"batch.txt") + "\"\r\n");
        else
            copy_file(build_path(L"fake_powershell\\powershell.exe"), run->planted);
        const ScopedEnvVar tmp(L"TMP", run->temporary.path());
        const ScopedEnvVar temp(L"TEMP", run->temporary.path());
        const ScopedEnvVar record(L"VORNEL_FAKE_PS_RECORD", run->traces.path());
        schedule_self_delete(run->dir + L"\\" + UNINSTALLER, run->dir);
        runs.push_back(std::move(run));
    }
    const bool all_done = wait_until([&] {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (exists(runs[i]->dir + L"\\" + UNINSTALLER)) return false;
            if (cases[i].where == TemporaryFolder && exists(runs[i]->dir)) return false;
        }
        return true;
    });
    EXPECT_TRUE(all_done) << "not everything went within 15 s";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const Scheduled& run = *runs[i];
        SCOPED_TRACE(narrow(c.name) + (c.where == TemporaryFolder ? " in the temporary folder" : " in the install folder"));
        EXPECT_EQ(list_dir(run.traces.path()), std::vector<std::wstring>{}) << "the planted program ran";
        EXPECT_TRUE(exists(run.planted));
        if (c.where == InstallFolder) {
            EXPECT_EQ(list_dir(run.dir), std::vector<std::wstring>{c.name}) << "a file of the user's keeps the folder";
        } else {
            EXPECT_FALSE(exists(run.dir));
        }
    }
}

TEST(LaunchApp, StartsTheApplicationInItsFolderAndReturnsAtOnce) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel & d\u00e9mo";
    make_dirs(dir);
    const std::wstring exe = dir + L"\\Vornel.exe";
    copy_file(standin_exe(), exe);
    const std::wstring mark = temp / L"mark.txt";
    const ScopedEnvVar env(L"VORNEL_STANDIN_MARK", mark);
    const Reaper reaper(exe);

    const Status status = launch_app(dir);
    ASSERT_TRUE(status.ok()) << status.error().text;
    ASSERT_TRUE(wait_until([&] { return read_file(mark).value_or("").find('\n', 1) != std::string::npos; }))
        << "the application never started";
    // No argument, and the install folder as its current folder.
    std::string expected = "\n";  // an empty first line
    expected += narrow(dir) + "\n";
    EXPECT_EQ(read_file(mark), expected);
    // It runs until closed: launch_app did not wait for it.
    EXPECT_EQ(processes_running(exe).size(), 1u);
}

TEST(LaunchApp, FolderWithoutTheApplicationGivesTheSystemsReason) {
    TempDir temp;
    const Status status = launch_app(temp.path());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().text, "Impossible de lancer Vornel (" + os_error_text(ERROR_FILE_NOT_FOUND) + ").");
}

}  // namespace
}  // namespace vornel::test
