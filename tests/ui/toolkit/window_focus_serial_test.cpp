// A toolkit window that loses the keyboard while Space or the pointer's
// button is down on a rectangle: to another window, or to a modal window
// opened inside the frame of that press, which takes the keyboard and gives
// it back before the next frame. The key or button is released over there,
// or once the window has the keyboard back (a key repeats first, as a key
// held down does). Whichever way, the press acts once (Space on its way
// down; the pointer's press is cancelled, not clicked), a repeat is no
// press, nothing stays held, and the next press acts once more. Input goes
// through SendInput (the repeats excepted, see below), to whichever window has
// the keyboard or the pointer, as a user's does. Runs alone: the keyboard
// focus and the pointer belong to every window of the display.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scripted_app.h"
#include "support/test_support.h"
#include "support/window_support.h"
#include "ui/toolkit/toolkit.h"

namespace vornel::test {
namespace {

// Far more than a frame, for a loaded machine.
constexpr DWORD INPUT_TIMEOUT_MS = 10000;
// Long enough for frames that should not come to come.
constexpr DWORD SETTLE_MS = 300;

constexpr tk::Rect TARGET{{200, 150}, {360, 190}};
const wchar_t* const MODAL_TITLE = L"focus test modal";
// A key-down message's flags for a repeat of Space: its scan code, one
// stroke, and the key already down before it.
constexpr LPARAM SPACE_REPEAT = 0x00390001 | (1 << 30);

enum class Held { Space, PrimaryButton };
enum class Away { AnotherWindow, ModalInTheFrame };
enum class Released { WhileAway, OnceBack };

// What the test does meanwhile; each frame counts under the phase it sees.
enum Phase { PRESSING, AWAY, BACK, AGAIN, SETTLING, PHASES };
constexpr const char* PHASE_NAMES[] = {"the press", "away", "back", "the next press", "after it"};

struct Counts {
    std::array<std::atomic<int>, PHASES> clicks{};
    std::array<std::atomic<int>, PHASES> pressed{};  // frames showing the target pressed
};

// Pumps this thread's messages (the other window is this thread's) until
// `done` holds or the timeout passes.
bool pump_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() > deadline) return false;
        Sleep(10);
    }
}

void pump_for(DWORD ms) {
    pump_until([] { return false; }, ms);
}

// A plain window of the driving thread, away from the toolkit window and
// from the pointer; it goes with this.
class OtherWindow {
public:
    OtherWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"vornel.focus_test.other";
        RegisterClassExW(&wc);
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"focus test other", WS_POPUP | WS_VISIBLE, 900, 100,
                                240, 120, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~OtherWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

struct Case {
    Held held;
    Away away;
    Released released;

    std::string name() const {
        return std::string(held == Held::Space ? "Space" : "the primary button") +
               (away == Away::AnotherWindow ? ", another window" : ", a modal window of the frame") +
               (released == Released::WhileAway ? ", released away" : ", released once back");
    }
};

// Drives one case against the window; gives what went wrong, or nothing.
std::string drive(const Case& c, HWND hwnd, POINT target, std::atomic<int>& phase, const Counts& counts) {
    const auto press = [&] {
        if (c.held == Held::Space) send_key(VK_SPACE, true);
        else send_mouse(MOUSEEVENTF_LEFTDOWN);
    };
    const auto release = [&] {
        if (c.held == Held::Space) send_key(VK_SPACE, false);
        else send_mouse(MOUSEEVENTF_LEFTUP);
    };
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
    ClientToScreen(hwnd, &target);
    SetForegroundWindow(hwnd);
    if (!pump_until([&] { return has_keyboard(hwnd); }, INPUT_TIMEOUT_MS)) return "the window has no keyboard";

    if (c.held == Held::Space) {
        // The first Down brings the focus onto the rectangle.
        send_key(VK_DOWN, true);
        pump_for(50);
        send_key(VK_DOWN, false);
        pump_for(100);
    } else {
        SetCursorPos(target.x, target.y);
        send_mouse(MOUSEEVENTF_MOVE);
        pump_for(200);
    }
    press();
    const std::atomic<int>& acted = c.held == Held::Space ? counts.clicks[PRESSING] : counts.pressed[PRESSING];
    if (!pump_until([&] { return acted > 0; }, INPUT_TIMEOUT_MS)) return "the press does not act";

    phase = AWAY;
    std::optional<OtherWindow> another;
    HWND other = nullptr;
    if (c.away == Away::AnotherWindow) {
        other = another.emplace().get();
        SetForegroundWindow(other);
    } else if (pump_until([&] { return (other = FindWindowW(nullptr, MODAL_TITLE)) != nullptr; }, INPUT_TIMEOUT_MS)) {
        // Off the rectangle, for a release of the pointer there.
        SetWindowPos(other, nullptr, 850, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!pump_until([&] { return has_keyboard(other); }, INPUT_TIMEOUT_MS)) return "the other window has no keyboard";
    // Away for a while: the window has frames meanwhile, unless a modal
    // window holds the frame.
    pump_for(SETTLE_MS);
    if (c.released == Released::WhileAway) {
        release();
        pump_for(SETTLE_MS);
    }
    if (c.away == Away::AnotherWindow) SetForegroundWindow(hwnd);
    else PostMessageW(other, WM_CLOSE, 0, 0);
    if (!pump_until([&] { return has_keyboard(hwnd); }, INPUT_TIMEOUT_MS)) return "the window does not get the keyboard back";

    phase = BACK;
    pump_for(SETTLE_MS);
    if (c.released == Released::OnceBack) {
        // The keyboard's repeats, as the system delivers them to the window
        // with the keyboard. Posted: under Wine, a key that SendInput holds is
        // up again by the system's account once the keyboard comes back from
        // a modal window, and sent down again it would be a fresh press.
        if (c.held == Held::Space) {
            for (int i = 0; i < 3; ++i) {
                PostMessageW(hwnd, WM_KEYDOWN, VK_SPACE, SPACE_REPEAT);
                pump_for(60);
            }
        }
        release();
        pump_for(SETTLE_MS);
    }

    phase = AGAIN;
    press();
    pump_for(100);
    release();
    if (!pump_until([&] { return counts.clicks[AGAIN] > 0; }, INPUT_TIMEOUT_MS)) return "the next press does not act";
    phase = SETTLING;
    pump_for(SETTLE_MS);
    return {};
}

TEST(Focus, WhatIsHeldWhenTheWindowLosesTheKeyboardActsOnceAndThenLetsGo) {
    std::vector<Case> cases;
    for (Held held : {Held::Space, Held::PrimaryButton})
        for (Away away : {Away::AnotherWindow, Away::ModalInTheFrame})
            for (Released released : {Released::WhileAway, Released::OnceBack}) cases.push_back({held, away, released});

    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name());
        SetCursorPos(1270, 1010);  // off every window
        const std::string title = "focus test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
        Counts counts;
        std::atomic<int> phase{PRESSING};
        std::string failure;
        std::thread driver;
        bool modal_opened = false;
        const auto error = run_scripted_window(title, [&](tk::Context& ctx, int frame) {
            const HWND hwnd = FindWindowW(nullptr, widen(title).c_str());
            tk::central_panel(ctx, {}, [&](tk::Area& area, tk::Rect) {
                const tk::Response r = area.interact(TARGET, area.id().with("target"));
                const int now = phase;
                if (r.clicked) ++counts.clicks[now];
                if (r.pressed) ++counts.pressed[now];
                // Opened as the picker is: inside the frame that sees the press.
                const bool acted = c.held == Held::Space ? r.clicked : r.pressed;
                if (c.away == Away::ModalInTheFrame && acted && !modal_opened) {
                    modal_opened = true;
                    MessageBoxW(hwnd, L"Une fenêtre modale.", MODAL_TITLE, MB_OK);
                }
            });
            if (frame == 1) {
                const float s = ctx.pixels_per_point();
                driver = std::thread([&, hwnd, s] {
                    POINT target{static_cast<LONG>(TARGET.center().x * s), static_cast<LONG>(TARGET.center().y * s)};
                    failure = drive(c, hwnd, target, phase, counts);
                    if (!failure.empty()) {
                        // Whatever is left goes up, and the window goes.
                        send_key(VK_SPACE, false);
                        send_mouse(MOUSEEVENTF_LEFTUP);
                        if (HWND modal = FindWindowW(nullptr, MODAL_TITLE)) PostMessageW(modal, WM_CLOSE, 0, 0);
                    }
                    PostMessageW(hwnd, WM_CLOSE, 0, 0);
                });
            }
        });
        if (driver.joinable()) driver.join();
        ASSERT_FALSE(error) << error->description;
        EXPECT_EQ(failure, "");
        for (int p = 0; p < PHASES; ++p) {
            SCOPED_TRACE(PHASE_NAMES[p]);
            const int expected = p == AGAIN || (p == PRESSING && c.held == Held::Space) ? 1 : 0;
            EXPECT_EQ(counts.clicks[p].load(), expected) << "clicks";
        }
        EXPECT_EQ(counts.pressed[BACK].load(), 0) << "frames with the rectangle still pressed once back";
    }
}

}  // namespace
}  // namespace vornel::test
