#pragma once
// The installer window driven like a user drives it: keys posted to the
// window, pointer moves and clicks through SendInput, on the test run's
// display. With VORNEL_TRACE_SCREENS set the installer writes each change of
// screen to its standard output, which the test follows line by line.

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vornel::test {

// Client points of the footer buttons that do not depend on text widths: the
// rightmost (primary) button ends 32 px before the right edge, the ghost
// "Désinstaller" starts at the body's left edge.
constexpr POINT PRIMARY_BUTTON{520, 348};
constexpr POINT GHOST_BUTTON{40, 348};
constexpr POINT CHANGE_BUTTON{515, 157};  // "Changer…", 7 px inside the folder row's right edge

class TracedInstaller {
public:
    // Starts the installer with `args` and `env` added to this process's
    // environment; returns once its window shows, moved where no other test's
    // window opens and above all of them, so that the pointer reaches it alone.
    explicit TracedInstaller(const std::wstring& args, const std::map<std::wstring, std::optional<std::wstring>>& env = {});
    ~TracedInstaller();
    TracedInstaller(const TracedInstaller&) = delete;
    TracedInstaller& operator=(const TracedInstaller&) = delete;

    HWND window() const { return hwnd_; }
    DWORD pid() const { return GetProcessId(process_); }
    bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

    // The next line the installer wrote, or none after the timeout.
    std::optional<std::string> next_line(DWORD timeout_ms = 20000);
    // The exit code once the program has ended, or none after the timeout.
    std::optional<DWORD> wait_exit(DWORD timeout_ms = 15000);

    // The folder picker's own window, titled as the installer asks, once it
    // shows; none after the timeout.
    HWND picker(DWORD timeout_ms = 10000) const;

    void press_enter();
    void post(UINT message, WPARAM wparam = 0) { PostMessageW(hwnd_, message, wparam, 0); }

    // Moves the pointer onto a client point, through a point beside it so
    // that the window sees it arrive even when it already rests there.
    void move_to(POINT client);
    // move_to, then presses and releases the primary button there, each step
    // in a frame of its own. The pointer stays where the click was.
    void click_once(POINT client);

    // click_once, then whether `effect` holds (it waits for itself, as long as
    // a loaded machine may need), and the pointer goes back to the corner of
    // the screen. One click: a click the window needs twice is a fault.
    bool click(POINT client, const std::function<bool()>& effect);
    // A click whose effect is a change of screen: gives the line it wrote.
    std::optional<std::string> click_for_line(POINT client);
    // A click that ends the program: gives its exit code.
    std::optional<DWORD> click_for_exit(POINT client);

private:
    void read_lines();

    HANDLE process_ = nullptr;
    HANDLE out_ = nullptr;
    HWND hwnd_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

}  // namespace vornel::test
