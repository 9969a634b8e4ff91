// One run at a time on an install folder: the lock's name for every spelling
// of a folder, and real runs of the installer beside a process of this
// program that holds the lock, lets it go, or is killed while it holds it.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/handles.h"
#include "common/system.h"
#include "engine/folder_lock.h"
#include "engine/install.h"
#include "engine/payload.h"
#include "engine/test_seams.h"
#include "main/command_line.h"
#include "main/silent.h"
#include "support/test_support.h"
#include "support/traced_installer.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// This program, started with one of these as its first argument, is a helper
// of the tests below instead of running them.
//   --hold <folder> <ready event> <release event>
//       takes the folder's lock, signals `ready`, lets go once `release` is set;
//   --install-stopping-at <folder> <ready event>
//       installs into the folder and, arrived at the uninstaller copy, signals
//       `ready` and waits there for ever, its lock held, until it is killed;
//   --silent-waiting <ms> <installer arguments...>
//       a silent run as the installer makes it, waiting `ms` at most for the folder.
constexpr const char* HOLD = "--hold";
constexpr const char* INSTALL_STOPPING_AT = "--install-stopping-at";
constexpr const char* SILENT_WAITING = "--silent-waiting";

void signal_event(const std::wstring& name) {
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (event.valid()) SetEvent(event.get());
}

int hold(const std::wstring& dir, const std::wstring& ready, const std::wstring& release) {
    UniqueHandle released(OpenEventW(SYNCHRONIZE, FALSE, release.c_str()));
    if (!released.valid()) return 2;
    const auto lock = lock_install_folder(dir);
    if (!lock) return 3;
    signal_event(ready);
    WaitForSingleObject(released.get(), INFINITE);
    return 0;
}

int install_stopping_at_copy(const std::wstring& dir, const std::wstring& ready) {
    InstallOptions options;
    options.dir = dir;
    options.shortcuts = options.register_ = options.associate = false;
    (void)run_install(options, [&](float, std::string_view step) {
        if (step != "Création du programme de désinstallation…") return;
        signal_event(ready);
        Sleep(INFINITE);
    });
    return 4;  // never reached: the test kills this process first
}

int silent_waiting(DWORD wait_ms, std::vector<std::wstring> args) {
    const ScopedFolderLockWait wait(wait_ms);
    const std::string stem = "vornel-installateur";
    const CommandLine command = parse_command_line(args, stem);
    InstallOptions options = command.options;
    options.dir = choose_install_dir(command, stem, std::nullopt);
    return run_silent(options, command.uninstall_mode);
}

// A named event of this process for a helper to open.
class Event {
public:
    explicit Event(const std::wstring& role)
        : name_(L"Local\\vornel-test-" + role + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++count_)),
          handle_(CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {}
    const std::wstring& name() const { return name_; }
    void set() { SetEvent(handle_.get()); }
    bool wait(DWORD ms) { return WaitForSingleObject(handle_.get(), ms) == WAIT_OBJECT_0; }

private:
    static inline int count_ = 0;
    std::wstring name_;
    UniqueHandle handle_;
};

std::wstring this_program() { return *own_executable_path(); }

// A helper process that holds a folder's lock from its start until it lets go
// or is killed.
class Holder {
public:
    // Holds the lock and lets go when asked.
    static std::unique_ptr<Holder> holding(const std::wstring& dir) {
        auto holder = std::unique_ptr<Holder>(new Holder);
        holder->child_ = std::make_unique<ChildProcess>(
            this_program(), widen(HOLD) + L" " + quote_arg(dir) + L" " + quote_arg(holder->ready_.name()) + L" " +
                                quote_arg(holder->release_.name()));
        return holder;
    }
    // An install stopped half-way, its lock held.
    static std::unique_ptr<Holder> installing(const std::wstring& dir) {
        auto holder = std::unique_ptr<Holder>(new Holder);
        holder->child_ = std::make_unique<ChildProcess>(
            this_program(), widen(INSTALL_STOPPING_AT) + L" " + quote_arg(dir) + L" " + quote_arg(holder->ready_.name()));
        return holder;
    }

    ::testing::AssertionResult holds() {
        if (ready_.wait(20000)) return ::testing::AssertionSuccess();
        const ProcessResult run = child_->wait(0);
        return ::testing::AssertionFailure() << "the helper never held the lock (exit " << run.exit_code << ") "
                                             << run.err;
    }
    ProcessResult let_go() {
        release_.set();
        return child_->wait(20000);
    }
    void kill() { (void)child_->wait(0); }

private:
    Holder() = default;
    Event ready_{L"ready"};
    Event release_{L"release"};
    std::unique_ptr<ChildProcess> child_;
};

// What a folder holds: each name with the size and digest of its bytes;
// none for a folder that is not there.
using Snapshot = std::optional<std::map<std::string, std::string>>;
Snapshot snapshot(const std::wstring& dir) {
    if (!is_dir(dir)) return std::nullopt;
    std::map<std::string, std::string> files;
    for (const std::wstring& name : list_dir(dir)) {
        const std::optional<std::string> bytes = read_file(dir + L"\\" + name);
        files[narrow(name)] = bytes ? std::to_string(bytes->size()) + " bytes, " +
                                          fnv1a64_hex({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()})
                                    : "unreadable";
    }
    return files;
}

ProcessResult install_files(const std::wstring& dir) {
    return run_process(installer_exe(), FILES_ONLY_SILENT + quote_arg(dir));
}

TEST(FolderLockName, IsOneForEverySpellingOfAFolder) {
    wchar_t cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, cwd), 0u);
    const std::wstring here(cwd);
    struct {
        const wchar_t* a;
        std::wstring b;
        bool same;
    } cases[] = {
        {L"C:\\Jeux\\Vornel", L"c:\\jeux\\VORNEL", true},
        {L"C:\\Jeux\\Vornel", L"C:/Jeux/Vornel", true},
        {L"C:\\Jeux\\Vornel", L"C:\\Jeux\\Vornel\\\\", true},
        {L"C:\\Jeux\\Vornel", L"\\\\?\\C:\\Jeux\\Vornel", true},
        {L"C:\\Jeux\\Vornel", L"C:\\Jeux\\Autre\\..\\Vornel", true},
        {L"\\\\serveur\\partage\\Vornel", L"\\\\?\\UNC\\serveur\\partage\\Vornel\\", true},
        {L"C:\\Jeux\\\u00c9lan", L"C:\\jeux\\\u00e9lan", true},
        {L"Vornel", here + L"\\Vornel", true},
        {L"C:\\Jeux\\Vornel", L"C:\\Jeux\\Vornel2", false},
        {L"C:\\Jeux\\Vornel", L"C:\\Jeux", false},
        {L"C:\\Jeux\\Vornel", L"D:\\Jeux\\Vornel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.a) + " / " + narrow(c.b));
        EXPECT_EQ(folder_lock_key(c.a) == folder_lock_key(c.b), c.same)
            << folder_lock_key(c.a) << " / " << folder_lock_key(c.b);
        EXPECT_EQ(folder_lock_name(c.a) == folder_lock_name(c.b), c.same);
    }
    // A name the system takes for any folder: in the session's namespace,
    // short, with no further '\'.
    const std::wstring deep = L"C:\\" + std::wstring(400, L'a') + L"\\Vornel";
    for (const std::wstring& dir : {std::wstring(L"C:\\Jeux\\Vornel"), deep}) {
        const std::wstring name = folder_lock_name(dir);
        ASSERT_TRUE(name.starts_with(L"Local\\")) << narrow(name);
        EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos) << narrow(name);
        EXPECT_LT(name.size(), 100u);
        UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
        EXPECT_TRUE(mutex.valid()) << GetLastError();
    }
}

// An install and an uninstall started while another process holds the
// folder: neither changes anything while it waits, and each goes on as it
// would have alone once the holder lets go.
TEST(FolderLock, ARunWaitsForTheHolderAndGoesOnOnceItLetsGo) {
    struct {
        const char* what;
        bool installed_before;
        const wchar_t* extra;
    } cases[] = {
        {"install into a new folder", false, L""},
        {"install over an installation", true, L""},
        {"uninstall", true, L" --uninstall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::wstring dir = temp / L"Vornel";
        if (c.installed_before) ASSERT_EQ(install_files(dir).exit_code, 0u);
        const Snapshot before = snapshot(dir);

        auto holder = Holder::holding(dir);
        ASSERT_TRUE(holder->holds());
        ChildProcess run(installer_exe(), FILES_ONLY_SILENT + quote_arg(dir) + c.extra);
        Sleep(1500);  // a run of its own is over in a fraction of that
        EXPECT_TRUE(run.running()) << "the run did not wait";
        EXPECT_EQ(snapshot(dir), before) << "the folder changed while another process held it";

        EXPECT_EQ(holder->let_go().exit_code, 0u);
        const ProcessResult result = run.wait(20000);
        EXPECT_EQ(result.exit_code, 0u) << result.err;
        EXPECT_EQ(result.err, "");
        if (c.extra[0] == L'\0') {
            EXPECT_EQ(result.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
            EXPECT_TRUE(whole_installation(dir));
        } else {
            EXPECT_FALSE(exists(dir));
        }
    }
}

// The window's run waits the same way, on its worker: the window goes on
// answering on its Working screen, and the install ends once the folder is free.
TEST(FolderLock, TheWindowShowsItsWorkingScreenWhileItWaits) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    auto holder = Holder::holding(dir);
    ASSERT_TRUE(holder->holds());
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir));
    ASSERT_TRUE(installer.window());
    installer.press_enter();
    ASSERT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(1500), std::nullopt) << "the install did not wait";
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(installer.window(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer))
        << "the window stopped answering while its install waits";
    EXPECT_FALSE(exists(dir));

    EXPECT_EQ(holder->let_go().exit_code, 0u);
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    EXPECT_TRUE(whole_installation(dir));
}

// A run killed while it holds the folder leaves its lock behind; the run
// waiting for it takes it at once (not after the whole wait, which would end
// the run here) and finishes the install.
TEST(FolderLock, ARunKilledHalfWayDoesNotHoldUpTheNextOne) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    auto killed = Holder::installing(dir);
    ASSERT_TRUE(killed->holds());
    ASSERT_TRUE(exists(dir + L"\\Vornel.exe"));  // stopped after the application was written
    ChildProcess next(installer_exe(), FILES_ONLY_SILENT + quote_arg(dir));
    Sleep(500);
    killed->kill();
    const ProcessResult result = next.wait(20000);
    EXPECT_EQ(result.exit_code, 0u) << result.err;
    EXPECT_EQ(result.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
    EXPECT_TRUE(whole_installation(dir));

    // And a lock whose holder was killed before the next run began.
    auto gone = Holder::holding(dir);
    ASSERT_TRUE(gone->holds());
    gone->kill();
    const ProcessResult after = install_files(dir);
    EXPECT_EQ(after.exit_code, 0u) << after.err;
    EXPECT_TRUE(whole_installation(dir));
}

// Past its wait, a run stops before it changes anything, with one message,
// and a silent run ends with exit code 1.
TEST(FolderLock, PastTheWaitARunStopsWithOneMessageAndChangesNothing) {
    struct {
        const char* what;
        bool installed_before;
        const wchar_t* extra;
        const char* first_line;
    } cases[] = {
        {"install into a new folder", false, L"", "[  4 %] Préparation du dossier…\n"},
        {"install over an installation", true, L"", "[  4 %] Préparation du dossier…\n"},
        {"uninstall", true, L" --uninstall", "[ 10 %] Vérification…\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::wstring dir = temp / L"Vornel";
        if (c.installed_before) {
            ASSERT_EQ(install_files(dir).exit_code, 0u);
            write_file(dir + L"\\niveau-1.vornel", "projet");
        }
        const Snapshot before = snapshot(dir);
        auto holder = Holder::holding(dir);
        ASSERT_TRUE(holder->holds());

        const ProcessResult run =
            run_process(this_program(), widen(SILENT_WAITING) + L" 300 " + FILES_ONLY_SILENT + quote_arg(dir) + c.extra);
        EXPECT_EQ(run.exit_code, 1u);
        EXPECT_EQ(run.out, c.first_line);
        EXPECT_EQ(run.err, std::string("erreur : ") + FOLDER_BUSY_MESSAGE + "\n");
        EXPECT_EQ(snapshot(dir), before);
        EXPECT_EQ(holder->let_go().exit_code, 0u);
    }
}

// Should the lock's name be taken by an object of another kind, the run does
// nothing without the lock.
TEST(FolderLock, ANameHeldByAnotherKindOfObjectStopsTheRunBeforeAnythingChanges) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    UniqueHandle squatter(CreateEventW(nullptr, TRUE, FALSE, folder_lock_name(dir).c_str()));
    ASSERT_TRUE(squatter.valid());
    const auto lock = lock_install_folder(dir);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().text, "Impossible de réserver le dossier d'installation (" +
                                     os_error_text(ERROR_INVALID_HANDLE) + ").");
    InstallOptions options;
    options.dir = dir;
    options.shortcuts = options.register_ = options.associate = false;
    const auto result = run_install(options, [](float, std::string_view) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, lock.error().text);
    EXPECT_FALSE(exists(dir));
}

}  // namespace
}  // namespace vornel::test

int main(int argc, char** argv) {
    using namespace vornel::test;
    const std::vector<std::wstring> args = vornel::split_command_line(GetCommandLineW());
    if (args.size() == 5 && args[1] == widen(HOLD)) return hold(args[2], args[3], args[4]);
    if (args.size() == 4 && args[1] == widen(INSTALL_STOPPING_AT)) return install_stopping_at_copy(args[2], args[3]);
    if (args.size() >= 3 && args[1] == widen(SILENT_WAITING))
        return silent_waiting(static_cast<DWORD>(std::stoul(args[2])),
                              std::vector<std::wstring>(args.begin() + 2, args.end()));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
