// Keyboard focus in a toolkit window: the arrow keys move the focus to a
// rectangle and Space activates it. Keys reach only the window that has the
// system's focus, and a window of another test opening beside this one takes
// it away (ImGui then forgets the keys it was holding); so this never runs
// beside another serial test, brings its window to the front first, and tries
// the keys again for as long as no activation has come.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/test_support.h"
#include "support/scripted_app.h"
#include "ui/toolkit/toolkit.h"

namespace vornel::test {
namespace {

constexpr int ROUND = 12;   // frames from one try to the next
constexpr int ROUNDS = 10;  // tries before giving up
constexpr int SPACE_AT = 6;  // frames after the arrow key of a try

TEST(Keyboard, ARectangleCanBeActivatedFromTheKeyboard) {
    const std::string title = "keyboard test " + std::to_string(GetCurrentProcessId());
    std::vector<int> clicks;
    std::vector<int> spaces;
    int pressed_frames = 0;
    const auto error = run_scripted_window(title, [&](tk::Context& ctx, int frame) {
        tk::central_panel(ctx, {}, [&](tk::Area& area, tk::Rect) {
            const tk::Response r = area.interact({{20, 20}, {120, 54}}, area.id().with("btn").with("Installer"));
            if (r.clicked) clicks.push_back(frame);
            if (r.pressed) ++pressed_frames;
        });
        const HWND hwnd = FindWindowW(nullptr, widen(title).c_str());
        const auto key = [&](WPARAM vk, LPARAM scan) {
            PostMessageW(hwnd, WM_KEYDOWN, vk, scan | 1);
            PostMessageW(hwnd, WM_KEYUP, vk, scan | 0xC0000001);
        };
        const int step = (frame - 2) % ROUND;
        const bool trying = clicks.empty() && frame >= 2 && frame < 2 + ROUND * ROUNDS;
        if (trying && step == 0) {
            if (GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
            key(VK_DOWN, 0x00500000);  // the focus goes to the rectangle
        }
        if (trying && step == SPACE_AT) {
            key(VK_SPACE, 0x00390000);  // and Space activates it
            spaces.push_back(frame);
        }
        const bool done = (!clicks.empty() && frame > clicks.front() + 8) || frame > 2 + ROUND * ROUNDS + 8;
        if (done) ctx.send_viewport_command(tk::ViewportCommand::Close);
        else ctx.request_repaint();
    });
    ASSERT_FALSE(error) << error->description;
    ASSERT_EQ(clicks.size(), 1u) << "Space was pressed " << spaces.size() << " times";
    ASSERT_FALSE(spaces.empty());
    EXPECT_GT(clicks[0], spaces.front());  // not before any key
    EXPECT_GT(clicks[0], spaces.back());   // the Space of the last try gave it
    EXPECT_EQ(pressed_frames, 0);          // the pointer never pressed it
}

}  // namespace
}  // namespace vornel::test
