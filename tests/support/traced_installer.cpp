/*
 * Starts the installer with both standard outputs on one pipe and drives its window by keys and
 * pointer. The constructor makes the pipe, starts the child, hands the reading end to a reader
 * thread and then looks for the window. From there on that thread cuts the output into lines and
 * queues them under a mutex, while the test's thread sends input and takes lines off the queue.
 * The destructor ends the child before joining the reader, which stops only when the pipe does.
 */
#include "support/traced_installer.h"

#include <chrono>
#include <stdexcept>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {

namespace {

// Windows open in the middle of the screen; this one is moved where no other
// test's window opens.
constexpr int PLACE_X = 0;
constexpr int PLACE_Y = 600;

HWND find_installer_window(DWORD pid) {
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (GetTickCount64() < deadline) {
        for (const auto& [hwnd, title] : process_windows(pid))
            if (title == L"Installer Vornel") return hwnd;
        Sleep(20);
    }
    return nullptr;
}

}  // namespace

TracedInstaller::TracedInstaller(const std::wstring& args, const std::map<std::wstring, std::optional<std::wstring>>& env) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_write = nullptr;
    CreatePipe(&out_, &out_write, &inherit, 0);
    // The attributes make both ends inheritable; this keeps the reading end out of the child.
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out_write;
    si.hStdError = out_write;
    std::wstring command = quote_arg(installer_exe()) + L" " + args;
    auto changes = env;
    changes[L"VORNEL_TRACE_SCREENS"] = L"1";
    std::wstring block = environment_block(changes);
    PROCESS_INFORMATION pi{};
    {
        // Held until the window search is over, so that no other holder of the lock changes the
        // scale while the installer starts.
        DisplayScaleLock scale;
        const BOOL started = CreateProcessW(installer_exe().c_str(), command.data(), nullptr, nullptr, TRUE,
                                            CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi);
        // While this process kept a writing end open, ReadFile would never report the end of the
        // pipe, and the join in the destructor would hang.
        CloseHandle(out_write);
        if (!started) throw std::runtime_error("cannot start the installer");
        process_ = pi.hProcess;
        CloseHandle(pi.hThread);
        reader_ = std::thread([this] { read_lines(); });
        hwnd_ = find_installer_window(pi.dwProcessId);
    }
    if (hwnd_) {
        SetWindowPos(hwnd_, HWND_TOPMOST, PLACE_X, PLACE_Y, 0, 0, SWP_NOSIZE);
        // Answered once the window's thread is in its loop and has moved it.
        SendMessageTimeoutW(hwnd_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, nullptr);
        Sleep(200);
    }
}

TracedInstaller::~TracedInstaller() {
    if (running()) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, INFINITE);
    }
    // Joined before the pipe handle is closed, as the thread may still be reading from it.
    reader_.join();
    CloseHandle(out_);
    CloseHandle(process_);
}

// Sleeps until a line is queued or the reader has finished. Lines queued before the end are still
// handed out, oldest first, so none means a timeout or an ended output with nothing left.
std::optional<std::string> TracedInstaller::next_line(DWORD timeout_ms) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !lines_.empty() || ended_; }))
        return std::nullopt;
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::optional<DWORD> TracedInstaller::wait_exit(DWORD timeout_ms) {
    if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

// Looks every 20 ms; a timeout of 0 gives null without looking once.
HWND TracedInstaller::picker(DWORD timeout_ms) const {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (GetTickCount64() < deadline) {
        for (const auto& [hwnd, title] : process_windows(pid()))
            if (title == L"O\u00f9 installer Vornel ?") return hwnd;
        Sleep(20);
    }
    return nullptr;
}

// In the last argument the low word is a repeat count of 1 and 0x1C above it is Enter's scan code;
// the leading 0xC of the second marks a key that was down and is now released.
void TracedInstaller::press_enter() {
    PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(hwnd_, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

void TracedInstaller::move_to(POINT client) {
    POINT screen = client;
    ClientToScreen(hwnd_, &screen);
    SetForegroundWindow(hwnd_);
    SetCursorPos(screen.x - 1, screen.y);
    Sleep(50);
    SetCursorPos(screen.x, screen.y);
}

void TracedInstaller::click_once(POINT client) {
    move_to(client);
    Sleep(250);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(150);
    send_mouse(MOUSEEVENTF_LEFTUP);
}

bool TracedInstaller::click(POINT client, const std::function<bool()>& effect) {
    click_once(client);
    // Waited for while the pointer still rests on the button.
    const bool done = effect();
    SetCursorPos(0, 0);
    return done;
}

// Gives the oldest queued line, so lines written before the click must have been read already, or
// one of them is taken for its effect.
std::optional<std::string> TracedInstaller::click_for_line(POINT client) {
    std::optional<std::string> line;
    click(client, [&] { return (line = next_line(10000)).has_value(); });
    return line;
}

std::optional<DWORD> TracedInstaller::click_for_exit(POINT client) {
    std::optional<DWORD> code;
    click(client, [&] { return (code = wait_exit(10000)).has_value(); });
    return code;
}

// A read may stop in the middle of a line, so the unfinished tail stays in pending: "ab\ncd"
// followed by "e\n" queues "ab", then "cde".
void TracedInstaller::read_lines() {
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
    // Set under the mutex, so that next_line cannot test the flag, miss this wake-up and sleep out
    // its timeout.
    std::lock_guard lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
}

}  // namespace vornel::test
