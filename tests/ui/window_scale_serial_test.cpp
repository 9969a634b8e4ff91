// The window at a display scale of 150 % (144 DPI): the same window in
// physical pixels, drawn at that resolution rather than stretched. The scale
// is an account-wide setting that a program reads when it starts: it is
// changed only while the display scale lock keeps other window programs from
// starting, and put back before the lock is released.

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

constexpr const wchar_t* DESKTOP_KEY = L"Control Panel\\Desktop";

std::optional<DWORD> log_pixels() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, DESKTOP_KEY, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void set_log_pixels(std::optional<DWORD> value) {
    if (value) RegSetKeyValueW(HKEY_CURRENT_USER, DESKTOP_KEY, L"LogPixels", REG_DWORD, &*value, sizeof *value);
    else RegDeleteKeyValueW(HKEY_CURRENT_USER, DESKTOP_KEY, L"LogPixels");
}

struct Program {
    std::wstring exe;
    std::wstring args;
    RunOptions options;
};

// Starts the programs with the account at `dpi`; returns once their windows show.
std::vector<std::unique_ptr<ChildProcess>> start_at(DWORD dpi, const std::vector<Program>& programs) {
    DisplayScaleLock lock;
    const std::optional<DWORD> saved = log_pixels();
    set_log_pixels(dpi);
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (const Program& p : programs) {
        children.push_back(std::make_unique<ChildProcess>(p.exe, p.args, p.options));
        children.back()->find_window();
    }
    set_log_pixels(saved);
    return children;
}

// Pixels of text: how many differ from the background, and how many of those
// reach (nearly) the full text colour. Text drawn at the screen's resolution
// keeps solid stems; a stretched picture smears them into grey.
struct Ink {
    int top = 1 << 30, bottom = -1;
    int inked = 0, solid = 0;
};

Ink ink_of(const Image& image, int y_end) {
    Ink ink;
    for (int y = 0; y < y_end; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int level = image.at(x, y).g;  // text 237 over 15
            if (level <= 40) continue;
            ++ink.inked;
            if (level >= 200) ++ink.solid;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

TEST(DisplayScale, At144DpiTheWindowIsDrawnAtItsPhysicalSize) {
    FontsFolder fonts(inter_pair());
    TempDir temp;
    RunOptions options;
    options.env[L"WINDIR"] = fonts.windir.path();
    const std::wstring shot96 = temp / L"installer-96.png", shot144 = temp / L"installer-144.png";
    const std::wstring text96 = temp / L"text-96.png", text144 = temp / L"text-144.png";
    const std::wstring probe = build_path(L"window\\window_text_probe.exe");

    for (auto& child : start_at(96, {{installer_exe(), L"--shot " + quote_arg(shot96), options},
                                     {probe, quote_arg(text96), options}}))
        EXPECT_EQ(child->wait().exit_code, 0u);
    auto children = start_at(144, {{installer_exe(), L"--shot " + quote_arg(shot144), options},
                                   {probe, quote_arg(text144), options}});
    const ProcessResult installer = children[0]->wait();
    EXPECT_EQ(installer.exit_code, 0u);
    EXPECT_EQ(installer.out, "capture enregistrée : " + narrow(shot144) + "\n");
    EXPECT_EQ(children[1]->wait().exit_code, 0u);

    const auto small = read_image(shot96), large = read_image(shot144);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->width, 560);
    EXPECT_EQ(small->height, 380);
    ASSERT_EQ(large->width, 840);
    ASSERT_EQ(large->height, 570);
    // The footer band starts at 316 × 1.5 = 474 with its 1.5-pixel line: every
    // row above it is the plain panel, every row below the line the plain band.
    for (const int x : {0, 420, 839}) {
        EXPECT_EQ(large->at(x, 473), (Image::Pixel{15, 15, 16, 255})) << x;
        EXPECT_EQ(large->at(x, 474), (Image::Pixel{35, 35, 38, 255})) << x;
        EXPECT_EQ(large->at(x, 476), (Image::Pixel{9, 9, 10, 255})) << x;
        EXPECT_EQ(large->at(x, 569), (Image::Pixel{9, 9, 10, 255})) << x;
    }

    const auto text_small = read_image(text96), text_large = read_image(text144);
    ASSERT_TRUE(text_small && text_large);
    ASSERT_EQ(text_large->width, 840);
    const Ink a = ink_of(*text_small, 200), b = ink_of(*text_large, 300);
    ASSERT_GT(a.inked, 500);
    ASSERT_GT(b.inked, 500);
    // 1.5 times as tall, about 2.25 times the ink, and as crisp.
    EXPECT_NEAR(double(b.bottom - b.top) / (a.bottom - a.top), 1.5, 0.12);
    EXPECT_NEAR(double(b.inked) / a.inked, 2.25, 0.45);
    EXPECT_GE(double(b.solid) / b.inked, 0.8 * double(a.solid) / a.inked);
}

}  // namespace
}  // namespace vornel::test
