// The installer window driven like a user drives it: keys posted to the
// window, pointer moves and clicks through SendInput, on the test run's
// display. With VORNEL_TRACE_SCREENS set the installer writes each change of
// screen to its standard output, which the test follows; everything else is
// seen in its effects (files, registry, processes, the window's life).
// Serial: the registry's product keys, the pointer and the screen are shared.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/product.h"
#include "support/process_watch.h"
#include "support/registry_support.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

constexpr DWORD LINE_TIMEOUT_MS = 20000;

// Client points of the footer buttons that do not depend on text widths: the
// rightmost (primary) button ends 32 px before the right edge, the ghost
// "Désinstaller" starts at the body's left edge.
constexpr POINT PRIMARY_BUTTON{520, 348};
constexpr POINT GHOST_BUTTON{40, 348};
constexpr POINT CHANGE_BUTTON{515, 157};  // "Changer…", 7 px inside the folder row's right edge

// Windows open in the middle of the screen; this one is moved where no other
// test's window opens, above all of them, so that the pointer reaches it alone.
constexpr int PLACE_X = 0;
constexpr int PLACE_Y = 600;

// The installer as a child whose screen changes arrive line by line.
class TracedInstaller {
public:
    explicit TracedInstaller(const std::wstring& args) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE out_write = nullptr;
        CreatePipe(&out_, &out_write, &inherit, 0);
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out_write;
        si.hStdError = out_write;
        std::wstring command = quote_arg(installer_exe()) + L" " + args;
        std::wstring env = environment_block({{L"VORNEL_TRACE_SCREENS", L"1"}});
        PROCESS_INFORMATION pi{};
        {
            DisplayScaleLock scale;
            const BOOL started = CreateProcessW(installer_exe().c_str(), command.data(), nullptr, nullptr, TRUE,
                                                CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &si, &pi);
            CloseHandle(out_write);
            if (!started) throw std::runtime_error("cannot start the installer");
            process_ = pi.hProcess;
            CloseHandle(pi.hThread);
            reader_ = std::thread([this] { read_lines(); });
            hwnd_ = find_window(pi.dwProcessId);
        }
        if (hwnd_) {
            SetWindowPos(hwnd_, HWND_TOPMOST, PLACE_X, PLACE_Y, 0, 0, SWP_NOSIZE);
            // Answered once the window's thread is in its loop and has moved it.
            SendMessageTimeoutW(hwnd_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, nullptr);
            Sleep(200);
        }
    }

    ~TracedInstaller() {
        if (running()) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, INFINITE);
        }
        reader_.join();
        CloseHandle(out_);
        CloseHandle(process_);
    }

    HWND window() const { return hwnd_; }
    DWORD pid() const { return GetProcessId(process_); }
    bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

    // The next line the installer wrote, or none after the timeout.
    std::optional<std::string> next_line(DWORD timeout_ms = LINE_TIMEOUT_MS) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !lines_.empty() || ended_; }))
            return std::nullopt;
        if (lines_.empty()) return std::nullopt;
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

    // The exit code once the program has ended, or none after the timeout.
    std::optional<DWORD> wait_exit(DWORD timeout_ms = 15000) {
        if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

    void press_enter() {
        PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(hwnd_, WM_KEYUP, VK_RETURN, 0xC01C0001);
    }

    // Moves the pointer onto a client point and presses and releases the
    // primary button there, each step in a frame of its own. The pointer
    // stays until `effect` holds: a loaded machine may draw the frame of the
    // release late, and the button must still be under the pointer then. A
    // click that had no effect at all is made again, a few times.
    bool click(POINT client, const std::function<bool()>& effect) {
        POINT screen = client;
        ClientToScreen(hwnd_, &screen);
        bool done = false;
        for (int attempt = 0; attempt < 3 && !done; ++attempt) {
            // Two moves, so that the window sees the pointer arrive even
            // when it already rests there.
            SetForegroundWindow(hwnd_);
            SetCursorPos(screen.x - 1, screen.y);
            Sleep(50);
            SetCursorPos(screen.x, screen.y);
            Sleep(250);
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            SendInput(1, &input, sizeof input);
            Sleep(150);
            input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
            SendInput(1, &input, sizeof input);
            done = effect();
        }
        SetCursorPos(0, 0);
        return done;
    }

    // A click whose effect is a change of screen: gives the line it wrote.
    std::optional<std::string> click_for_line(POINT client) {
        std::optional<std::string> line;
        click(client, [&] { return (line = next_line(10000)).has_value(); });
        return line;
    }

    // A click that ends the program: gives its exit code.
    std::optional<DWORD> click_for_exit(POINT client) {
        std::optional<DWORD> code;
        click(client, [&] { return (code = wait_exit(10000)).has_value(); });
        return code;
    }

    void post(UINT message, WPARAM wparam = 0) { PostMessageW(hwnd_, message, wparam, 0); }

private:
    static HWND find_window(DWORD pid) {
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (GetTickCount64() < deadline) {
            for (const auto& [hwnd, title] : process_windows(pid))
                if (title == L"Installer Vornel") return hwnd;
            Sleep(20);
        }
        return nullptr;
    }

    void read_lines() {
        char buffer[4096];
        DWORD got = 0;
        std::string pending;
        while (ReadFile(out_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            pending.append(buffer, got);
            std::lock_guard lock(mutex_);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                lines_.push_back(pending.substr(0, end));
            arrived_.notify_all();
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    HANDLE process_ = nullptr;
    HANDLE out_ = nullptr;
    HWND hwnd_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

std::optional<std::wstring> display_version() {
    const auto raw = read_raw(UNINSTALL_KEY, L"DisplayVersion");
    if (!raw || raw->type != REG_SZ || raw->bytes.size() < 2) return std::nullopt;
    return std::wstring(reinterpret_cast<const wchar_t*>(raw->bytes.data()), raw->bytes.size() / 2 - 1);
}

// A capture of the first screen the installer shows for these arguments.
std::optional<Image> capture(const TempDir& temp, const std::wstring& name, const std::wstring& args) {
    const std::wstring shot = temp / (name + L".png");
    const ProcessResult run = run_window_program(installer_exe(), L"--shot " + quote_arg(shot) + L" " + args);
    EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n") << run.err;
    const std::wstring artefacts = build_path(L"artefacts\\screens");
    make_dirs(artefacts);
    if (exists(shot)) copy_file(shot, artefacts + L"\\gui-" + name + L".png");
    return read_image(shot);
}

class GuiRun : public ::testing::Test {
protected:
    void SetUp() override {
        SetCursorPos(0, 0);
        make_dirs(temp_ / L"Jeux");
    }
    void TearDown() override { terminate_processes(dir_ + L"\\Vornel.exe"); }

    ProductKeysCleared keys_;
    TempDir temp_;
    std::wstring dir_ = temp_ / L"Jeux\\Vornel";
};

TEST_F(GuiRun, EnterInstallsLaunchClosesAndTheNextRunOffersToReinstallOrUninstall) {
    const std::wstring args = L"--no-shortcuts --dir " + quote_arg(dir_);
    {
        TracedInstaller installer(args);
        ASSERT_TRUE(installer.window());
        installer.press_enter();
        EXPECT_EQ(installer.next_line(), "écran : Working Install");
        EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
        EXPECT_TRUE(same_content(dir_ + L"\\Vornel.exe", standin_exe()));
        EXPECT_TRUE(exists(dir_ + L"\\D\u00e9sinstaller Vornel.exe"));
        EXPECT_EQ(display_version(), L"0.1.0");

        EXPECT_EQ(installer.click_for_exit(PRIMARY_BUTTON), 0u) << "\"Lancer Vornel\" closes the window";
        EXPECT_TRUE(wait_until([&] { return !processes_running(dir_ + L"\\Vornel.exe").empty(); }));
        terminate_processes(dir_ + L"\\Vornel.exe");
    }

    // Started again, it shows the already-installed screen as the
    // "reinstall" scene stages it, and not as the "update" one.
    const auto shown = capture(temp_, L"again", args);
    const auto reinstall = capture(temp_, L"reinstall", args + L" --state reinstall");
    const auto update = capture(temp_, L"update", args + L" --state update");
    ASSERT_TRUE(shown && reinstall && update);
    EXPECT_EQ(shown->rgba, reinstall->rgba);
    EXPECT_NE(shown->rgba, update->rgba);

    TracedInstaller again(args);
    ASSERT_TRUE(again.window());
    EXPECT_EQ(again.click_for_line(GHOST_BUTTON), "écran : ConfirmUninstall");  // "Désinstaller"
    // "Désinstaller" on the confirmation
    EXPECT_EQ(again.click_for_line(PRIMARY_BUTTON), "écran : Working Uninstall");
    EXPECT_EQ(again.next_line(), "écran : Done Uninstall (0 avertissements)");
    EXPECT_FALSE(exists(dir_ + L"\\Vornel.exe"));
    EXPECT_FALSE(exists(dir_ + L"\\D\u00e9sinstaller Vornel.exe"));
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    again.press_enter();  // "Fermer"
    EXPECT_EQ(again.wait_exit(), 0u);
}

TEST_F(GuiRun, AFailureShowsTheEnginesMessageAndRetryWorksOnceTheAppIsClosed) {
    const ProcessResult silent =
        run_process(installer_exe(), L"--silent --no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_EQ(silent.exit_code, 0u) << silent.err;
    auto app = std::make_unique<ChildProcess>(dir_ + L"\\Vornel.exe", L"");
    ASSERT_TRUE(app->find_window(L"Vornel"));

    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());
    installer.press_enter();  // "Mettre à jour"
    EXPECT_EQ(installer.next_line(), "écran : Working Update");
    EXPECT_EQ(installer.next_line(), "écran : Failed Update : Vornel est encore ouvert. Ferme-le, puis réessaie.");

    app.reset();  // the application is closed
    installer.press_enter();  // "Réessayer"
    EXPECT_EQ(installer.next_line(), "écran : Working Update");
    EXPECT_EQ(installer.next_line(), "écran : Done Update (0 avertissements)");
    installer.post(WM_CLOSE);
    EXPECT_EQ(installer.wait_exit(), 0u);
}

TEST_F(GuiRun, TheCloseButtonDoesNothingWhileWorking) {
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());
    installer.press_enter();
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    installer.post(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    EXPECT_TRUE(installer.running());
    EXPECT_TRUE(IsWindow(installer.window()));

    installer.post(WM_SYSCOMMAND, SC_CLOSE);  // on any other screen it closes at once
    EXPECT_EQ(installer.wait_exit(), 0u);
}

TEST_F(GuiRun, ALaunchThatFailsShowsTheInstallFailureAndRetryInstallsAgain) {
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());
    installer.press_enter();
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");

    ASSERT_TRUE(DeleteFileW((dir_ + L"\\Vornel.exe").c_str()));
    EXPECT_EQ(installer.click_for_line(PRIMARY_BUTTON),  // "Lancer Vornel"
              "écran : Failed Install : Impossible de lancer Vornel (" + os_error_text(ERROR_FILE_NOT_FOUND) + ").");
    EXPECT_TRUE(installer.running());

    installer.press_enter();  // "Réessayer"
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    EXPECT_TRUE(same_content(dir_ + L"\\Vornel.exe", standin_exe()));
    installer.post(WM_CLOSE);
    EXPECT_EQ(installer.wait_exit(), 0u);
}

// The picker's own window, titled as the installer asks.
HWND find_picker(DWORD pid) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (GetTickCount64() < deadline) {
        for (const auto& [hwnd, title] : process_windows(pid))
            if (title == L"O\u00f9 installer Vornel ?") return hwnd;
        Sleep(50);
    }
    return nullptr;
}

// The picker's box for a name, where a user types the folder to choose.
HWND name_box(HWND picker) {
    struct Search {
        HWND found = nullptr;
        std::wstring seen;
    } search;
    EnumChildWindows(
        picker,
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            s->seen += std::wstring(cls) + L"#" + std::to_wstring(GetDlgCtrlID(hwnd)) + L" ";
            if (!s->found && std::wstring(cls) == L"Edit" && IsWindowVisible(hwnd)) s->found = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.found) << "no name box among " << narrow(search.seen);
    return search.found;
}

void press_picker_button(HWND picker, int id) {
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, id)));
}

TEST_F(GuiRun, ChangerOpensThePickerInTheParentFolderAndTheChoiceGetsTheProductFolder) {
    make_dirs(temp_ / L"Jeux\\Choisi");
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());

    // Cancelled: nothing changes.
    HWND picker = nullptr;
    installer.click(CHANGE_BUTTON, [&] { return (picker = find_picker(installer.pid())) != nullptr; });
    ASSERT_TRUE(picker) << "no window titled \"Où installer Vornel ?\"";
    press_picker_button(picker, IDCANCEL);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(picker); }, 10000));

    // A name typed in the picker is taken in the folder it opened in, the
    // parent of the install folder; the chosen folder gets a Vornel folder.
    installer.click(CHANGE_BUTTON, [&] { return (picker = find_picker(installer.pid())) != nullptr; });
    ASSERT_TRUE(picker);
    const HWND box = name_box(picker);
    ASSERT_TRUE(box);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Choisi"));
    press_picker_button(picker, IDOK);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(picker); }, 10000));

    installer.press_enter();
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    EXPECT_TRUE(exists(temp_ / L"Jeux\\Choisi\\Vornel\\Vornel.exe"));
    EXPECT_FALSE(exists(dir_));
    installer.post(WM_CLOSE);
    EXPECT_EQ(installer.wait_exit(), 0u);
}

}  // namespace
}  // namespace vornel::test
