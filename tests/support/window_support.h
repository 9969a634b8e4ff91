#pragma once
// What window tests share: programs that open a window, run as children under
// the one display of the test run; the pictures they save; fonts for them.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace vornel::test {

// The display scale is a setting of the whole Wine account that a program
// reads when it starts. A test that changes it holds this lock while a child
// starts at the changed scale; every window program starts under it too, so
// that none starts at a scale it did not ask for.
class DisplayScaleLock {
public:
    DisplayScaleLock();
    ~DisplayScaleLock();
    DisplayScaleLock(const DisplayScaleLock&) = delete;
    DisplayScaleLock& operator=(const DisplayScaleLock&) = delete;

private:
    HANDLE mutex_;
};

// A child process that runs beside the test; both pipes are read on threads.
class ChildProcess {
public:
    ChildProcess(const std::wstring& exe, const std::wstring& args, const RunOptions& options = {});
    ~ChildProcess();  // a child still running is ended
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    DWORD pid() const { return pid_; }
    bool running() const;
    // A visible top-level window of this process; with a title, that title only.
    HWND find_window(const std::optional<std::wstring>& title = std::nullopt, DWORD timeout_ms = 20000) const;
    // Waits for the end (ending the child after the timeout, exit code 99).
    ProcessResult wait(DWORD timeout_ms = 60000);

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HANDLE out_ = nullptr;
    HANDLE err_ = nullptr;
    std::string out_text_;
    std::string err_text_;
    std::thread out_thread_;
    std::thread err_thread_;
};

// Starts a window program under the display scale lock and returns once its
// window is visible (or it has ended).
std::unique_ptr<ChildProcess> start_window_program(const std::wstring& exe, const std::wstring& args,
                                                   const RunOptions& options = {});

// start_window_program, then waits for the end.
ProcessResult run_window_program(const std::wstring& exe, const std::wstring& args, const RunOptions& options = {});

// Wine's DLL overrides for one program, by its file name, while this lives.
// Wine reads WINEDLLOVERRIDES from the Unix environment only, so a child
// started from a test cannot get it through its Windows environment; the
// per-program registry key reaches it (HKCU\Software\Wine\AppDefaults).
class ProgramDllOverrides {
public:
    ProgramDllOverrides(std::wstring exe_name, const std::vector<std::pair<std::wstring, std::wstring>>& overrides);
    ~ProgramDllOverrides();
    ProgramDllOverrides(const ProgramDllOverrides&) = delete;
    ProgramDllOverrides& operator=(const ProgramDllOverrides&) = delete;

private:
    std::wstring key_;
};

// A file name no other test process uses at the same time.
std::wstring unique_name(const std::wstring& stem, const std::wstring& extension);

// Input as a user makes it, through SendInput: a key goes to whichever window
// has the keyboard, a button to the window under the pointer or holding it. A
// key sent down again before it is sent up comes as the keyboard's repeat.
void send_key(WORD vk, bool down);
void send_mouse(DWORD flags);  // MOUSEEVENTF_LEFTDOWN, …

// Whether a window is the foreground one, with the keyboard focus on it or on
// one of its children: where keys from send_key go.
bool has_keyboard(HWND hwnd);

// The visible top-level windows of a process, with their titles.
std::vector<std::pair<HWND, std::wstring>> process_windows(DWORD pid);
std::wstring window_text(HWND hwnd);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    struct Pixel {
        std::uint8_t r, g, b, a;
        friend bool operator==(const Pixel&, const Pixel&) = default;
    };
    Pixel at(int x, int y) const;
};
std::ostream& operator<<(std::ostream& out, const Image::Pixel& p);

// A PNG or BMP file decoded to RGBA; none when it cannot be read as either.
std::optional<Image> read_image(const std::wstring& path);

// What the display shows of a window's client area, read from the screen (under
// Wine: from the X server), alpha 255; none when it cannot be read.
std::optional<Image> shown_pixels(HWND hwnd);

// Debian's Inter files (OpenType) as Wine shows them.
std::wstring inter_font(const std::wstring& file);  // e.g. L"Inter-Regular.otf"

// A folder to give a child as WINDIR, with a Fonts folder holding the given
// (source, installed name) pairs.
struct FontsFolder {
    TempDir windir;
    explicit FontsFolder(const std::vector<std::pair<std::wstring, std::wstring>>& files = {});
    std::wstring fonts() const { return windir / L"Fonts"; }
};

// Inter installed under the names the installer looks for first.
std::vector<std::pair<std::wstring, std::wstring>> inter_pair();

}  // namespace vornel::test
