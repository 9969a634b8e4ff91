// The pointer over a toolkit window: hover, the pointing hand, a click made
// of a press and a release that arrive together. The pointer is shared by
// every window of the display, so this never runs beside another serial test.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/test_support.h"
#include "support/window_support.h"
#include "support/scripted_app.h"
#include "ui/toolkit/toolkit.h"

namespace vornel::test {
namespace {

TEST(Pointer, HoverShowsTheHandAndAQuickClickCounts) {
    const std::string title = "pointer test " + std::to_string(GetCurrentProcessId());
    const tk::Rect target{{200, 150}, {360, 190}};
    int hovered = 0, hand_frames = 0;
    std::atomic<int> clicks{0};
    std::thread driver;
    tk::WindowOptions options;
    options.title = title;
    options.inner_size = {560, 380};
    const auto error = tk::run_native(title, options, [&](tk::CreationContext&) {
        return std::make_unique<Scripted>([&](tk::Context& ctx, int frame) {
            tk::central_panel(ctx, {}, [&](tk::Area& area, tk::Rect) {
                const tk::Response r = area.interact(target, area.id().with("target"));
                if (r.hovered) {
                    ++hovered;
                    ctx.set_cursor_icon(tk::CursorIcon::PointingHand);
                }
                if (r.clicked) ++clicks;
            });
            CURSORINFO info{};
            info.cbSize = sizeof info;
            if (GetCursorInfo(&info) && info.hCursor == LoadCursorW(nullptr, IDC_HAND)) ++hand_frames;
            if (frame == 1) {
                const HWND hwnd = FindWindowW(nullptr, widen(title).c_str());
                const float s = ctx.pixels_per_point();
                POINT p{static_cast<LONG>(target.center().x * s), static_cast<LONG>(target.center().y * s)};
                ClientToScreen(hwnd, &p);
                driver = std::thread([p, hwnd, &clicks] {
                    // One click: a click the window needs twice is a fault.
                    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                    SetForegroundWindow(hwnd);
                    SetCursorPos(p.x, p.y);
                    send_mouse(MOUSEEVENTF_MOVE);
                    Sleep(300);
                    send_mouse(MOUSEEVENTF_LEFTDOWN);
                    send_mouse(MOUSEEVENTF_LEFTUP);
                    // The close request is a posted message, which the window
                    // takes before input: it waits until the click was counted
                    // (or long enough for any machine), then a little more, so
                    // that a click counted twice would show.
                    const ULONGLONG deadline = GetTickCount64() + 10000;
                    while (clicks == 0 && GetTickCount64() < deadline) Sleep(20);
                    Sleep(300);
                    PostMessageW(hwnd, WM_CLOSE, 0, 0);
                });
            }
        });
    });
    driver.join();
    ASSERT_FALSE(error) << error->description;
    EXPECT_GT(hovered, 0);
    EXPECT_EQ(clicks.load(), 1);
    EXPECT_GT(hand_frames, 0);
}

}  // namespace
}  // namespace vornel::test
