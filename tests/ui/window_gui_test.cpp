// run_gui in this very process, where the window's own objects can be read:
// its icon is the logo, and a run that ends normally asks for no self-deletion.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "icon_raster.h"
#include "support/test_support.h"
#include "support/window_support.h"
#include "ui/gui.h"

namespace vornel::test {
namespace {

// The pixels of an icon as RGBA rows from the top.
std::vector<std::uint8_t> icon_rgba(HICON icon, int* width, int* height) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    *width = bitmap.bmWidth;
    *height = bitmap.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bitmap.bmWidth;
    bi.bmiHeader.biHeight = -bitmap.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight * 4);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, bgra.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < bgra.size(); i += 4) rgba.insert(rgba.end(), {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]});
    return rgba;
}

TEST(RunGui, TheWindowCarriesTheLogoAndTheRunReturnsNoRequest) {
    for (const bool uninstall_mode : {false, true}) {
        TempDir temp;
        const std::wstring title = uninstall_mode ? L"D\u00e9sinstaller Vornel" : L"Installer Vornel";
        std::atomic<bool> done{false};
        std::vector<std::uint8_t> pixels;
        int width = 0, height = 0;
        // Icons belong to the process that made them: they are read from here,
        // on a second thread, while the window runs on this one.
        std::thread reader([&] {
            while (!done) {
                for (const auto& [hwnd, text] : process_windows(GetCurrentProcessId())) {
                    if (text != title) continue;
                    const auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
                    if (icon) pixels = icon_rgba(icon, &width, &height);
                    return;
                }
                Sleep(5);
            }
        });
        InstallOptions options;
        options.dir = temp / L"Vornel";
        const auto request = run_gui(options, uninstall_mode, temp / L"shot.png", std::string("done"));
        done = true;
        reader.join();
        EXPECT_FALSE(request.has_value());
        EXPECT_TRUE(exists(temp / L"shot.png"));
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 64);
        EXPECT_EQ(pixels, rasterize_icon(64));
    }
}

}  // namespace
}  // namespace vornel::test
