// What the installer window shows right after a click or a key press that
// changes the screen, with the pointer left where it was: the window's pixels,
// read back from the display, must become the installer's own capture of the
// screen it went to, without any further input. The change of state itself is
// followed in the installer's trace. These tests run alone: the pointer, the
// keyboard focus and what the display shows belong to every window on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "support/process_watch.h"
#include "support/registry_support.h"
#include "support/test_support.h"
#include "support/traced_installer.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

using Pixel = Image::Pixel;

constexpr Pixel PANEL{15, 15, 16, 255};
constexpr Pixel FOOTER_BAND{9, 9, 10, 255};
constexpr Pixel HOVERED{31, 31, 34, 255};  // the fill of a hovered ghost or secondary button

// The geometry the screens are placed by, for the 560 × 380 panel.
constexpr int X0 = 32;
constexpr int Y0 = 116;
constexpr int FOOTER_CENTRE = 348;

// How long a picture may take to show once the state has changed: far more
// than a frame, for a loaded machine.
constexpr DWORD PICTURE_TIMEOUT_MS = 5000;

// Text may differ by a unit or two from the capture's here and there: the
// window's font atlas also holds the sizes of the screens it showed before,
// so its glyphs sit elsewhere in a texture of another size, and the renderer
// samples them with other roundings.
constexpr int TEXT_SAMPLING = 2;

bool alike(Pixel a, Pixel b) {
    const auto within = [](int x, int y) { return x - y <= TEXT_SAMPLING && y - x <= TEXT_SAMPLING; };
    return within(a.r, b.r) && within(a.g, b.g) && within(a.b, b.b) && within(a.a, b.a);
}

// Which pixels are compared.
using Compared = std::function<bool(int x, int y)>;
bool everywhere(int, int) { return true; }

// Waits for the window to show `expected` at every compared pixel.
::testing::AssertionResult shows(HWND hwnd, const Image& expected, const Compared& compared = everywhere) {
    const ULONGLONG deadline = GetTickCount64() + PICTURE_TIMEOUT_MS;
    std::optional<Image> shown;
    for (;;) {
        shown = shown_pixels(hwnd);
        if (shown && shown->width == expected.width && shown->height == expected.height) {
            int differing = 0;
            std::ostringstream first;
            for (int y = 0; y < expected.height; ++y)
                for (int x = 0; x < expected.width; ++x)
                    if (compared(x, y) && !alike(shown->at(x, y), expected.at(x, y)) && differing++ == 0)
                        first << " first at (" << x << ", " << y << "): " << shown->at(x, y) << " instead of "
                              << expected.at(x, y);
            if (differing == 0) return ::testing::AssertionSuccess();
            if (GetTickCount64() > deadline)
                return ::testing::AssertionFailure() << differing << " pixels still differ after "
                                                     << PICTURE_TIMEOUT_MS << " ms;" << first.str();
        } else if (GetTickCount64() > deadline) {
            if (!shown) return ::testing::AssertionFailure() << "the window's pixels cannot be read";
            return ::testing::AssertionFailure() << "the window shows " << shown->width << " × " << shown->height
                                                 << " pixels, the picture has " << expected.width << " × "
                                                 << expected.height;
        }
        Sleep(20);
    }
}

// Waits for one pixel of the window to show `expected`.
::testing::AssertionResult shows_at(HWND hwnd, POINT at, Pixel expected) {
    const ULONGLONG deadline = GetTickCount64() + PICTURE_TIMEOUT_MS;
    for (;;) {
        const std::optional<Image> shown = shown_pixels(hwnd);
        if (shown && at.x < shown->width && at.y < shown->height && shown->at(at.x, at.y) == expected)
            return ::testing::AssertionSuccess();
        if (GetTickCount64() > deadline) {
            auto failure = ::testing::AssertionFailure() << "(" << at.x << ", " << at.y << ") ";
            if (shown) failure << "shows " << shown->at(at.x, at.y) << ", not " << expected;
            return failure;
        }
        Sleep(20);
    }
}

// Waits for the window's picture to hold still, every animation over: a
// frame that an animation brings would show any change of state by itself.
::testing::AssertionResult holds_still(HWND hwnd) {
    constexpr DWORD STILL_MS = 300;
    const ULONGLONG deadline = GetTickCount64() + PICTURE_TIMEOUT_MS;
    std::optional<Image> last = shown_pixels(hwnd);
    ULONGLONG still_since = GetTickCount64();
    while (GetTickCount64() < deadline) {
        Sleep(20);
        std::optional<Image> now = shown_pixels(hwnd);
        if (!now || !last || now->rgba != last->rgba) still_since = GetTickCount64();
        else if (GetTickCount64() - still_since >= STILL_MS) return ::testing::AssertionSuccess();
        last = std::move(now);
    }
    return ::testing::AssertionFailure() << "the picture keeps changing";
}

struct Span {
    int left, right;  // both inside
};

// The footer button of a picture that is `from_right`-th from the right (0:
// the primary button): a run of the footer centre row that is not the bare
// band. A ghost button at rest is not seen, nor needed here.
std::optional<Span> footer_button(const Image& image, int from_right) {
    int x = image.width - 1;
    Span span{0, -1};
    for (int button = 0; button <= from_right; ++button) {
        while (x >= 0 && image.at(x, FOOTER_CENTRE) == FOOTER_BAND) --x;
        span.right = x;
        while (x >= 0 && image.at(x, FOOTER_CENTRE) != FOOTER_BAND) --x;
        span.left = x + 1;
    }
    if (span.right < span.left) return std::nullopt;
    return span;
}

// A point on a footer button of `from` where `to` shows the bare band: a
// click there leaves the pointer over nothing of the next screen, whose
// picture can then be compared whole.
std::optional<POINT> button_point_over_nothing(const Image& from, int from_right, const Image& to) {
    const std::optional<Span> button = footer_button(from, from_right);
    if (!button) return std::nullopt;
    // The middle of the longest such stretch, a few pixels inside the button.
    int best_from = 0, best_length = 0;
    for (int start = button->left + 3; start <= button->right - 3;) {
        int end = start;
        while (end <= button->right - 3 && to.at(end, FOOTER_CENTRE) == FOOTER_BAND) ++end;
        if (end - start > best_length) best_from = start, best_length = end - start;
        start = end + 1;
    }
    if (best_length < 3) return std::nullopt;
    return POINT{best_from + best_length / 2, FOOTER_CENTRE};
}

// The first row under the failure box, found down its middle.
int failure_box_bottom(const Image& image) {
    int y = Y0;
    while (y < image.height && image.at(280, y) != PANEL) ++y;
    return y;
}

class ScreenChange : public ::testing::Test {
protected:
    void SetUp() override {
        SetCursorPos(0, 0);  // off every window
        make_dirs(temp_ / L"Jeux");
    }
    void TearDown() override { terminate_processes(dir_ + L"\\Vornel.exe"); }

    // The installer's own picture of a screen, with the same fonts as the window.
    Image capture(const std::wstring& name, const std::wstring& args) {
        const std::wstring shot = temp_ / (name + L".png");
        RunOptions options;
        options.env = env();
        const ProcessResult run = run_window_program(installer_exe(), L"--shot " + quote_arg(shot) + L" " + args, options);
        EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n") << run.err;
        const std::wstring artefacts = build_path(L"artefacts\\screens");
        make_dirs(artefacts);
        if (exists(shot)) copy_file(shot, artefacts + L"\\change-" + name + L".png");
        std::optional<Image> image = read_image(shot);
        return image ? *image : Image{};
    }

    void install_files() {
        const ProcessResult silent = run_process(installer_exe(), L"--silent " + args_);
        ASSERT_EQ(silent.exit_code, 0u) << silent.err;
    }

    std::map<std::wstring, std::optional<std::wstring>> env() const { return {{L"WINDIR", fonts_.windir.path()}}; }

    ProductKeysCleared keys_;
    TempDir temp_;
    FontsFolder fonts_{inter_pair()};
    std::wstring dir_ = temp_ / L"Jeux\\Vornel";
    std::wstring args_ = L"--no-shortcuts --no-registry --dir " + quote_arg(dir_);
};

TEST_F(ScreenChange, TheGhostDesinstallerShowsTheConfirmationWithoutAnotherInput) {
    install_files();
    const Image installed = capture(L"installed", args_);
    const Image confirm = capture(L"confirm", args_ + L" --state uninstall");

    TracedInstaller installer(args_, env());
    ASSERT_TRUE(installer.window());
    ASSERT_TRUE(shows(installer.window(), installed)) << "the window is not its own capture";
    // Frames for a pointer over an empty place paint what is shown already;
    // the hover that follows is shown all the same.
    installer.move_to({300, 290});
    ASSERT_TRUE(holds_still(installer.window()));
    EXPECT_TRUE(shows(installer.window(), installed));
    installer.move_to(GHOST_BUTTON);
    EXPECT_TRUE(shows_at(installer.window(), {X0 + 8, FOOTER_CENTRE}, HOVERED)) << "the ghost is not hovered";

    installer.click_once(GHOST_BUTTON);
    ASSERT_EQ(installer.next_line(), "écran : ConfirmUninstall");
    EXPECT_TRUE(shows(installer.window(), confirm));
}

TEST_F(ScreenChange, AnnulerShowsTheInstalledScreenAgainWithoutAnotherInput) {
    install_files();
    const Image installed = capture(L"installed", args_);
    const Image confirm = capture(L"confirm", args_ + L" --state uninstall");
    const std::optional<POINT> cancel = button_point_over_nothing(confirm, 1, installed);
    ASSERT_TRUE(cancel) << "no place of \"Annuler\" is bare footer on the installed screen";

    TracedInstaller installer(args_, env());
    ASSERT_TRUE(installer.window());
    installer.click_once(GHOST_BUTTON);
    ASSERT_EQ(installer.next_line(), "écran : ConfirmUninstall");
    installer.click_once(*cancel);
    ASSERT_EQ(installer.next_line(), "écran : AlreadyInstalled");
    EXPECT_TRUE(shows(installer.window(), installed));
}

TEST_F(ScreenChange, ALaunchThatFailsShowsTheFailureWithoutAnotherInput) {
    const Image done = capture(L"done", args_ + L" --state done");
    const Image failed = capture(L"failed", args_ + L" --state error");
    const std::optional<POINT> launch = button_point_over_nothing(done, 0, failed);
    ASSERT_TRUE(launch) << "no place of \"Lancer Vornel\" is bare footer on the failure screen";

    TracedInstaller installer(args_, env());
    ASSERT_TRUE(installer.window());
    installer.press_enter();
    ASSERT_EQ(installer.next_line(), "écran : Working Install");
    ASSERT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    ASSERT_TRUE(DeleteFileW((dir_ + L"\\Vornel.exe").c_str()));
    ASSERT_TRUE(shows(installer.window(), done)) << "the window is not its own capture";

    installer.click_once(*launch);
    ASSERT_EQ(installer.next_line(),
              "écran : Failed Install : Impossible de lancer Vornel (" + os_error_text(ERROR_FILE_NOT_FOUND) + ").");
    // The capture's failure box holds another message, which may take
    // another number of lines: first the header, then all but the rows of
    // either box, with the glyph in the box, are the capture's.
    ASSERT_TRUE(shows(installer.window(), failed, [](int, int y) { return y < Y0; }));
    const std::optional<Image> shown = shown_pixels(installer.window());
    ASSERT_TRUE(shown);
    const int box_bottom = std::max(failure_box_bottom(failed), failure_box_bottom(*shown));
    EXPECT_TRUE(shows(installer.window(), failed, [&](int x, int y) {
        const bool glyph = x >= X0 + 17 && x < X0 + 35 && y >= Y0 + 16 && y < Y0 + 34;
        return glyph || y < Y0 || y >= box_bottom;
    }));
}

TEST_F(ScreenChange, SpaceOnTheFocusedAnnulerShowsTheInstalledScreenWhileTheKeyIsDown) {
    install_files();
    const Image installed = capture(L"installed", args_);
    const Image confirm = capture(L"confirm", args_ + L" --state uninstall");
    const std::optional<Span> cancel = footer_button(confirm, 1);
    ASSERT_TRUE(cancel) << "no \"Annuler\" on the confirmation";

    TracedInstaller installer(args_, env());
    ASSERT_TRUE(installer.window());
    ASSERT_TRUE(shows(installer.window(), installed)) << "the window is not its own capture";
    const auto tap = [&](WPARAM vk) {
        installer.post(WM_KEYDOWN, vk);
        installer.post(WM_KEYUP, vk);
    };
    // The first Down takes the keyboard focus into the window, onto the
    // second checkbox; the second brings it down to the ghost "Désinstaller".
    tap(VK_DOWN);
    tap(VK_DOWN);
    ASSERT_TRUE(shows_at(installer.window(), {X0 + 8, FOOTER_CENTRE}, HOVERED)) << "the ghost has no focus";
    tap(VK_SPACE);
    ASSERT_EQ(installer.next_line(), "écran : ConfirmUninstall");
    // The focus stays with the button of the same name, the danger
    // "Désinstaller"; to its left is "Annuler".
    tap(VK_LEFT);
    ASSERT_TRUE(shows_at(installer.window(), {cancel->right - 4, FOOTER_CENTRE}, HOVERED)) << "\"Annuler\" has no focus";
    ASSERT_TRUE(holds_still(installer.window()));

    // The button acts as the key goes down; the key stays down until the
    // picture has been looked at, so that no frame comes with its release.
    // The character message that the press brings makes a frame of its own,
    // so this holds for the keyboard even without the frame that follows a
    // change of state.
    installer.post(WM_KEYDOWN, VK_SPACE);
    ASSERT_EQ(installer.next_line(), "écran : AlreadyInstalled");
    EXPECT_TRUE(shows(installer.window(), installed));
    installer.post(WM_KEYUP, VK_SPACE);
}

}  // namespace
}  // namespace vornel::test
