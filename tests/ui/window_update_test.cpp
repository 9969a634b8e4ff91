// The installer's per-frame update in a real window of this process: when
// the capture is taken, its time limit, and the close refusal while work runs.

#include <gtest/gtest.h>

#include <functional>

#include "support/test_support.h"
#include "support/window_support.h"
#include "ui/update.h"

namespace vornel::test {
namespace {

// The installer's update, with a hook that looks at each frame first.
class Harness : public tk::App {
public:
    using Hook = std::function<void(InstallerApp&, tk::Context&, int frame)>;
    Harness(InstallerApp& app, Hook hook) : app_(app), hook_(std::move(hook)) {}
    void update(tk::Context& ctx) override {
        hook_(app_, ctx, ++frame_);
        app_update(app_, ctx);
    }

private:
    InstallerApp& app_;
    Hook hook_;
    int frame_ = 0;
};

std::string unique_title() { return "update test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()); }

void run(InstallerApp& app, const std::string& title, Harness::Hook hook) {
    tk::WindowOptions options;
    options.title = title;
    options.inner_size = {560, 380};
    const auto error = tk::run_native(title, options, [&](tk::CreationContext&) {
        return std::make_unique<Harness>(app, hook);
    });
    ASSERT_FALSE(error) << error->description;
}

InstallerApp capture_app(const std::wstring& path, std::optional<std::string> scene) {
    return build_installer_app({}, false, path, scene, std::make_shared<ExitReport>());
}

// Standard error of this process, read back after the window has closed.
class StderrFile {
public:
    explicit StderrFile(const std::wstring& path) : path_(path), saved_(GetStdHandle(STD_ERROR_HANDLE)) {
        file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        SetStdHandle(STD_ERROR_HANDLE, file_);
    }
    std::string finish() {
        SetStdHandle(STD_ERROR_HANDLE, saved_);
        CloseHandle(file_);
        return read_file(path_).value_or("");
    }

private:
    std::wstring path_;
    HANDLE saved_;
    HANDLE file_;
};

TEST(CaptureStep, AsksInTheTwelfthUpdateAndSavesWhenThePictureArrives) {
    TempDir temp;
    const std::wstring shot = temp / L"shot.png";
    InstallerApp app = capture_app(shot, "done");
    std::vector<int> arrivals;
    std::vector<std::uint32_t> counts;
    run(app, unique_title(), [&](InstallerApp& a, tk::Context& ctx, int frame) {
        counts.push_back(a.capture_frames);
        if (find_screenshot_event(ctx)) {
            arrivals.push_back(frame);
            EXPECT_FALSE(exists(shot));  // written during this update, not before
        }
        if (frame <= 12) EXPECT_FALSE(a.screenshot_requested) << frame;
        else EXPECT_TRUE(a.screenshot_requested) << frame;
    });
    EXPECT_EQ(arrivals, std::vector<int>{13});
    // The close sent in update 13 is carried out after update 14.
    EXPECT_EQ(app.capture_frames, 14u);
    ASSERT_EQ(counts.size(), 14u);
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i);
    const auto image = read_image(shot);
    ASSERT_TRUE(image);
    EXPECT_GT(image->width, 0);
}

TEST(CaptureStep, GivesUpAfterOneHundredAndFiftyUpdates) {
    TempDir temp;
    const std::wstring shot = temp / L"never.png";
    InstallerApp app = capture_app(shot, std::nullopt);
    app.screenshot_requested = true;  // as if asked already: no picture will come
    StderrFile err(temp / L"stderr.txt");
    run(app, unique_title(), [](InstallerApp&, tk::Context&, int) {});
    const std::string lines = err.finish();
    // The update that gives up sends the close; the next one, carrying the
    // close request, says it again before the window goes.
    EXPECT_EQ(lines, "capture : délai dépassé\ncapture : délai dépassé\n");
    EXPECT_EQ(app.capture_frames, 152u);
    EXPECT_FALSE(exists(shot));
}

TEST(CloseRefusal, TheWorkingScreenKeepsTheWindowOutsideCaptureMode) {
    const std::string title = unique_title();
    InstallerApp app = build_installer_app({}, false, std::nullopt, std::nullopt, std::make_shared<ExitReport>());
    app.screen = screen::Working{Operation::Install, 0, std::make_shared<PoisonableMutex<ProgressState>>()};
    std::vector<bool> requests;
    int refused_at = 0;
    run(app, title, [&](InstallerApp& a, tk::Context& ctx, int frame) {
        requests.push_back(ctx.input().close_requested);
        const HWND hwnd = FindWindowW(nullptr, widen(title).c_str());
        if (frame == 1) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        if (refused_at == 0 && ctx.input().close_requested) {
            refused_at = frame;  // this update refuses it
            ctx.request_repaint();
        } else if (refused_at != 0 && frame == refused_at + 1) {
            // The work has ended: the next close goes through.
            EXPECT_TRUE(std::holds_alternative<screen::Working>(a.screen));
            a.screen = screen::Done{Operation::Install, {}};
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    });
    EXPECT_GT(refused_at, 0);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), true), 2);
    EXPECT_TRUE(requests.back());
}

TEST(CloseRefusal, ACaptureOfTheWorkingScreenStillCloses) {
    TempDir temp;
    InstallerApp app = capture_app(temp / L"progress.png", "progress");
    run(app, unique_title(), [](InstallerApp&, tk::Context&, int) {});
    EXPECT_TRUE(std::holds_alternative<screen::Working>(app.screen));
    EXPECT_TRUE(exists(temp / L"progress.png"));
}

}  // namespace
}  // namespace vornel::test
