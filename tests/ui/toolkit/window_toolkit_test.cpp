// The window toolkit in a real window of this test process: the painter's
// pixels, the close protocol, screenshots, repaint requests from another
// thread, the Enter key and animations. Keyboard focus is in
// window_keyboard_serial_test.cpp. Expectations follow the window's own
// display scale, whatever the account's setting was when this process started.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "support/test_support.h"
#include "support/window_support.h"
#include "support/scripted_app.h"
#include "ui/toolkit/toolkit.h"

namespace vornel::test {
namespace {

// Runs small per-frame scripts inside real windows and checks what they recorded once the window
// has closed. run_scripted blocks while the window lives; meanwhile the script draws, sends
// viewport commands or posts system messages, and writes what it sees to locals of the test. A
// script has to bring about its own end, by a Close command or a posted WM_CLOSE, or the test
// would never return. Titles join the process id with a counter, so that a search by title finds
// the right window.
std::string unique_title() {
    static int n = 0;
    return "toolkit test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
}

// Returns only when the window has closed, so a script may capture locals of its test by
// reference. An empty result means that the run went well.
std::optional<tk::RunError> run_scripted(const std::string& title, Script script) {
    tk::WindowOptions options;
    options.title = title;
    options.inner_size = {560, 380};
    options.resizable = false;
    options.maximize_button = false;
    return tk::run_native(title, options, [&](tk::CreationContext&) {
        return std::make_unique<Scripted>(script, std::array<float, 4>{0, 0, 0, 1});
    });
}

// Searches the top-level windows of the whole desktop by title alone, so it relies on unique_title
// and on the window existing already.
HWND own_window(const std::string& title) { return FindWindowW(nullptr, widen(title).c_str()); }

constexpr tk::Color32 BACKGROUND = tk::Color32::rgb(15, 15, 16);

TEST(Toolkit, PainterDrawsAtTheWindowsScale) {
    std::shared_ptr<const tk::ColorImage> shot;
    float scale = 0;
    const auto error = run_scripted(unique_title(), [&](tk::Context& ctx, int frame) {
        scale = ctx.pixels_per_point();
        tk::central_panel(ctx, {BACKGROUND}, [&](tk::Area& area, tk::Rect rect) {
            EXPECT_EQ(rect, (tk::Rect{{0, 0}, {560, 380}}));
            tk::Painter& p = area.painter();
            p.rect({{10, 10}, {50, 40}}, 0, tk::Color32::rgb(200, 0, 0), {1, tk::Color32::rgb(0, 200, 0)});
            p.rect({{60, 10}, {100, 40}}, 0, {18, 6, 6, 20});  // premultiplied, alpha 20
            p.rect({{110, 10}, {150, 40}}, 8, tk::Color32::rgb(255, 255, 255));
            p.line_segment({0, 100.5f}, {560, 100.5f}, {1, tk::Color32::rgb(35, 35, 38)});
            const tk::Vec2 path[] = {{400.5f, 150}, {400.5f, 200}, {450, 200}};
            p.line(path, false, {1, tk::Color32::rgb(0, 0, 255)});
            p.circle_filled({300, 60}, 12, tk::Color32::rgb(255, 255, 0));
            p.rect({{200, 300}, {260, 330}}, 0, {0, 0, 0, 0}, {0, tk::Color32::rgb(255, 0, 0)});  // draws nothing
        });
        // No repaint is asked for: the script relies on the screenshot itself to bring on the
        // frame that delivers it.
        if (frame == 1) ctx.send_viewport_command(tk::ViewportCommand::Screenshot);
        for (const tk::Event& e : ctx.input().events)
            if (const auto* s = std::get_if<tk::ScreenshotEvent>(&e)) {
                shot = s->image;
                ctx.send_viewport_command(tk::ViewportCommand::Close);
            }
    });
    ASSERT_FALSE(error) << error->description;
    ASSERT_TRUE(shot);
    // Stops the test on a mismatch, since the lookup below finds a pixel by this size. At a scale
    // of 1.25 the shot is 700 by 475.
    ASSERT_EQ(shot->width, static_cast<std::uint32_t>(std::lround(560 * scale)));
    ASSERT_EQ(shot->height, static_cast<std::uint32_t>(std::lround(380 * scale)));
    // Cuts off the fraction to find the pixel that holds a point, so the probes keep a little away
    // from the edges: at a scale of 1.5 the edge at 10 is pixel 15, while 9.5 falls in pixel 14
    // and 10.2 in pixel 15.
    const auto at = [&](float lx, float ly) {
        const std::size_t x = static_cast<std::size_t>(lx * scale), y = static_cast<std::size_t>(ly * scale);
        const std::uint8_t* p = &shot->rgba[(y * shot->width + x) * 4];
        return tk::Color32{p[0], p[1], p[2], p[3]};
    };
    // Allows one step in a colour channel for the rounding of a blend, but none in alpha: over an
    // opaque background the result has to be opaque.
    const auto close_to = [](tk::Color32 a, tk::Color32 b) {
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && a.a == b.a;
    };
    EXPECT_EQ(at(5, 5), BACKGROUND);
    EXPECT_EQ(at(9.5f, 20), BACKGROUND);                        // outside the rectangle
    EXPECT_EQ(at(10.2f, 20), tk::Color32::rgb(0, 200, 0));      // its stroke lies inside the edge
    EXPECT_EQ(at(49.7f, 20), tk::Color32::rgb(0, 200, 0));
    EXPECT_EQ(at(12, 20), tk::Color32::rgb(200, 0, 0));
    EXPECT_EQ(at(50.3f, 20), BACKGROUND);
    // 18 + 15 × 235/255 and so on: premultiplied over the background.
    EXPECT_TRUE(close_to(at(80, 20), tk::Color32::rgb(32, 20, 21))) << int(at(80, 20).r) << " " << int(at(80, 20).g);
    // With a radius of 8 the corner's circle is centred on 118, 18; this point is about 10.9 away
    // from it.
    EXPECT_EQ(at(110.3f, 10.3f), BACKGROUND);                   // a rounded corner
    EXPECT_EQ(at(130, 12), tk::Color32::rgb(255, 255, 255));
    EXPECT_EQ(at(200, 100.5f), tk::Color32::rgb(35, 35, 38));   // centred on its path
    EXPECT_EQ(at(200, 99.2f), BACKGROUND);
    EXPECT_EQ(at(400.5f, 175), tk::Color32::rgb(0, 0, 255));
    EXPECT_EQ(at(300, 60), tk::Color32::rgb(255, 255, 0));
    EXPECT_EQ(at(300, 74), BACKGROUND);
    EXPECT_EQ(at(230, 315), BACKGROUND);
}

// Frames count from 1 and add one entry each to the list. A request made in one frame shows as
// close_requested in the next, which can still cancel it: those of frames 1 and 2 are cancelled in
// 2 and 3, that of frame 4 stands, and frame 5 is the last.
TEST(Toolkit, ACloseIsCarriedOutAfterAFrameThatDoesNotCancelIt) {
    const std::string title = unique_title();
    std::vector<bool> requests;
    const auto error = run_scripted(title, [&](tk::Context& ctx, int frame) {
        requests.push_back(ctx.input().close_requested);
        switch (frame) {
        case 1: ctx.send_viewport_command(tk::ViewportCommand::Close); break;
        case 2:
            ctx.send_viewport_command(tk::ViewportCommand::CancelClose);
            // The close button, as the system delivers it.
            PostMessageW(own_window(title), WM_CLOSE, 0, 0);
            break;
        // Frame 4 comes from this repaint request. It sees false, which shows that a cancelled
        // close doesn't linger.
        case 3: ctx.send_viewport_command(tk::ViewportCommand::CancelClose); ctx.request_repaint(); break;
        case 4: ctx.send_viewport_command(tk::ViewportCommand::Close); break;
        default: break;
        }
    });
    ASSERT_FALSE(error) << error->description;
    EXPECT_EQ(requests, (std::vector<bool>{false, true, true, false, true}));
}

TEST(Toolkit, AScreenshotArrivesInALaterFrameOnce) {
    std::vector<int> arrivals;
    float scale = 0;
    std::uint32_t width = 0, height = 0;
    const auto error = run_scripted(unique_title(), [&](tk::Context& ctx, int frame) {
        scale = ctx.pixels_per_point();
        tk::central_panel(ctx, {}, [](tk::Area&, tk::Rect) {});
        for (const tk::Event& e : ctx.input().events)
            if (const auto* s = std::get_if<tk::ScreenshotEvent>(&e)) {
                arrivals.push_back(frame);
                width = s->image->width;
                height = s->image->height;
            }
        if (frame == 3) ctx.send_viewport_command(tk::ViewportCommand::Screenshot);
        // Frames go on to 8, well past the arrival, so that an image delivered twice would add a
        // second entry.
        if (frame < 8) ctx.request_repaint();
        else ctx.send_viewport_command(tk::ViewportCommand::Close);
    });
    ASSERT_FALSE(error) << error->description;
    EXPECT_EQ(arrivals, std::vector<int>{4});
    EXPECT_EQ(width, static_cast<std::uint32_t>(std::lround(560 * scale)));
    EXPECT_EQ(height, static_cast<std::uint32_t>(std::lround(380 * scale)));
}

TEST(Toolkit, AnIdleWindowSleepsUntilAnotherThreadAsksForAFrame) {
    using Clock = std::chrono::steady_clock;
    const std::string title = unique_title();
    std::atomic<bool> asked{false};
    Clock::time_point asked_at;
    std::vector<Clock::time_point> frames;
    std::thread worker;
    std::optional<std::thread> closer;
    const auto error = run_scripted(title, [&](tk::Context& ctx, int) {
        frames.push_back(Clock::now());
        if (!worker.joinable()) {
            // The flag is set before the request, so the frame that the request causes finds it
            // set and starts the closer. The other way round, that frame could miss the flag and
            // the window would stay open.
            worker = std::thread([&asked, &asked_at, handle = ctx.repaint_handle()] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                asked_at = Clock::now();
                asked = true;
                handle->request_repaint();
            });
        } else if (asked && !closer) {
            closer.emplace([hwnd = own_window(title)] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            });
        }
    });
    // Both threads are joined before the first assertion: a failed one leaves the test at once,
    // and destroying a joinable thread ends the process. The join also makes asked_at, a plain
    // variable, fit to read here.
    worker.join();
    if (closer) closer->join();
    ASSERT_FALSE(error) << error->description;
    // The window opening may draw a few frames, and so may the windows of
    // tests running beside this one, opening over it and taking the focus;
    // otherwise nothing until the request. A loop that kept drawing would
    // show some 36 here (600 ms at 60 frames a second).
    const auto before = std::count_if(frames.begin(), frames.end(), [&](auto t) { return t < asked_at; });
    EXPECT_LE(before, 12);
    EXPECT_GE(frames.size() - before, 1u);
    EXPECT_TRUE(closer.has_value());
}

TEST(Toolkit, TheEnterKeysPressIsAnEventOfTheNextFrame) {
    const std::string title = unique_title();
    std::vector<int> presses;
    const auto error = run_scripted(title, [&](tk::Context& ctx, int frame) {
        if (ctx.input().key_pressed(tk::Key::Enter)) presses.push_back(frame);
        const HWND hwnd = own_window(title);
        if (frame == 1) {
            // Press and release together, as a quick tap arrives.
            PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            PostMessageW(hwnd, WM_KEYUP, VK_RETURN, 0xC01C0001);
        } else if (frame == 2) {
            // A held key repeats with bit 30 set: no new press; nor is Space one.
            PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x401C0001);
            PostMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 0x00390001);
            // The frames from here to 6 give a wrongly counted press time to show.
            ctx.request_repaint();
        } else if (frame < 6) {
            ctx.request_repaint();
        } else {
            ctx.send_viewport_command(tk::ViewportCommand::Close);
        }
    });
    ASSERT_FALSE(error) << error->description;
    EXPECT_EQ(presses, std::vector<int>{2});
}

TEST(Toolkit, AnAnimationStartsAtItsTargetAndRunsToTheEndOnItsOwn) {
    std::vector<float> levels;
    const tk::Id id = tk::Id(42).with("fade");
    const auto error = run_scripted(unique_title(), [&](tk::Context& ctx, int frame) {
        if (frame == 1) {
            // The first call for an id has nothing to move from and returns its target at once: 0
            // here, 1 for the next id.
            EXPECT_EQ(ctx.animate_bool(id.with("other"), false, 0.12f), 0.0f);
            levels.push_back(ctx.animate_bool(id, true, 0.12f));
            // A level at its target doesn't move, so this frame has to ask for the next one
            // itself.
            ctx.request_repaint();
            return;
        }
        // A frame still runs after the level has reached 0, to carry out the close; a second 0 in
        // the list would break the strict fall checked at the end.
        if (levels.back() == 0) return;  // closing
        const float level = ctx.animate_bool(id, false, 0.12f);
        levels.push_back(level);
        // No repaint asked for: frames follow while the level moves.
        if (level == 0 || frame > 100) ctx.send_viewport_command(tk::ViewportCommand::Close);
    });
    ASSERT_FALSE(error) << error->description;
    // Several frames, each moving by its own frame time, none asked for.
    ASSERT_GE(levels.size(), 3u);
    EXPECT_EQ(levels.front(), 1.0f);
    EXPECT_EQ(levels.back(), 0.0f);
    for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i], levels[i - 1]);
}

}  // namespace
}  // namespace vornel::test
