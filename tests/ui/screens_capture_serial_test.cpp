// Pictures of every scene, taken by the installer's own capture mode with
// Inter installed, checked at points placed by the screens' geometry. The
// pictures of a run are kept under <build>/artefacts/screens for a person to
// look at. Serial: the pointer and the screen are shared by every window of
// the account, and a pointer resting on a button would change its colour.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

using Pixel = Image::Pixel;

constexpr Pixel PANEL{15, 15, 16, 255};
constexpr Pixel FOOTER_BAND{9, 9, 10, 255};
constexpr Pixel FOOTER_LINE{35, 35, 38, 255};
constexpr Pixel TILE_BORDER{64, 64, 70, 255};
constexpr Pixel BOX_FILL{22, 22, 24, 255};
constexpr Pixel BOX_BORDER{35, 35, 38, 255};
constexpr Pixel TRACK{31, 31, 34, 255};
constexpr Pixel WHITE{255, 255, 255, 255};
constexpr Pixel TICK{10, 10, 11, 255};
constexpr Pixel WARNING{230, 200, 120, 255};
constexpr Pixel FAILURE{229, 72, 77, 255};

// A premultiplied colour painted over an opaque one, as the window blends it.
Pixel over(Pixel src, Pixel dst) {
    const auto mix = [&](std::uint8_t s, std::uint8_t d) {
        return static_cast<std::uint8_t>(std::lround(s + d * (255 - src.a) / 255.0));
    };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), 255};
}

int distance(Pixel a, Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The geometry the screens are placed by, for the 560 × 380 panel.
constexpr int X0 = 32;
constexpr int Y0 = 116;
constexpr int RIGHT_MARGIN = 528;
constexpr int FOOTER_TOP = 316;
constexpr int FOOTER_CENTRE = 348;
constexpr int TILE_LEFT = 32, TILE_TOP = 34;  // the 48 × 48 logo tile

struct Probe {
    const char* what;
    int x, y;
    Pixel expected;
};

// A thin anti-aliased line: the pixel nearest to its colour within a small
// rectangle, which must hold the colour itself.
struct LineProbe {
    const char* what;
    int x0, y0, x1, y1;
    Pixel expected;
    int tolerance;
};

// What every screen shows: the panel, the footer band and its line, the logo.
std::vector<Probe> common_probes() {
    const double unit = 24.0 / 22;
    // The figure's first stroke runs along grid row 1, its separate segment down grid column 1.
    const int row1 = TILE_TOP + 12 + static_cast<int>(1 * unit);
    const int col1 = TILE_LEFT + 12 + static_cast<int>(1 * unit);
    return {
        {"panel", 5, 200, PANEL},
        {"panel above the footer", 5, FOOTER_TOP - 1, PANEL},
        {"footer band", 5, 375, FOOTER_BAND},
        {"footer band, middle", 280, 378, FOOTER_BAND},
        {"footer line", 5, FOOTER_TOP, FOOTER_LINE},
        {"footer line, right end", 555, FOOTER_TOP, FOOTER_LINE},
        {"below the footer line", 5, FOOTER_TOP + 1, FOOTER_BAND},
        {"logo tile", TILE_LEFT + 5, TILE_TOP + 24, FOOTER_BAND},
        {"logo tile border, left", TILE_LEFT, TILE_TOP + 24, TILE_BORDER},
        {"logo tile border, right", TILE_LEFT + 47, TILE_TOP + 24, TILE_BORDER},
        {"logo figure, top stroke", TILE_LEFT + 24, row1, WHITE},
        {"logo figure, left segment", col1, TILE_TOP + 12 + static_cast<int>(9 * unit), WHITE},
    };
}

Probe primary_button(const char* what) {
    // 8 px inside the rightmost button's right edge, on its centre line: in
    // its padding, whatever its label.
    return {what, RIGHT_MARGIN - 8, FOOTER_CENTRE, WHITE};
}

struct Scene {
    std::string name;
    std::wstring extra_args;
    std::vector<Probe> probes;
    std::vector<LineProbe> lines;
};

std::vector<Scene> scenes() {
    const int box1 = Y0 + 82 + 2;   // first checkbox's box top
    const int box2 = Y0 + 114 + 2;  // second
    const float bar_end = X0 + (RIGHT_MARGIN - X0) * 0.62f;
    const Pixel danger_fill = over({23, 7, 8, 26}, FOOTER_BAND);
    const Pixel failure_fill = over({18, 6, 6, 20}, PANEL);
    const Pixel failure_border = over({115, 36, 39, 128}, failure_fill);
    return {
        {"welcome", L"",
         {primary_button("Installer"),
          {"top edge of Installer", RIGHT_MARGIN - 8, FOOTER_CENTRE - 17, WHITE},
          {"above Installer", RIGHT_MARGIN - 8, FOOTER_CENTRE - 18, FOOTER_BAND},
          {"folder row", 300, Y0 + 24, BOX_FILL},
          {"folder row border", X0, Y0 + 41, BOX_BORDER},
          {"desktop box, ticked", X0 + 16, box1 + 9, WHITE},
          {"association box, ticked", X0 + 16, box2 + 9, WHITE},
          {"association box border, ticked", X0, box2 + 9, WHITE}},
         {{"tick in the desktop box", X0 + 4, box1 + 4, X0 + 14, box1 + 14, TICK, 40},
          {"tick in the association box", X0 + 4, box2 + 4, X0 + 14, box2 + 14, TICK, 40}}},
        {"welcome-no-desktop", L"--no-desktop",
         {{"desktop box, not ticked", X0 + 9, box1 + 9, BOX_FILL},
          {"desktop box border, not ticked", X0, box1 + 9, TILE_BORDER},
          {"association box, ticked", X0 + 16, box2 + 9, WHITE}},
         {}},
        {"update", L"",
         {primary_button("Mettre à jour"),
          {"Désinstaller, a ghost at rest", X0 + 8, FOOTER_CENTRE, FOOTER_BAND},
          {"folder row", 300, Y0 + 24, BOX_FILL}},
         {}},
        {"reinstall", L"", {primary_button("Réinstaller")}, {}},
        {"progress", L"",
         {{"bar fill, start", X0 + 1, Y0 + 39, WHITE},
          {"bar fill", 200, Y0 + 39, WHITE},
          {"bar fill, last whole pixel", static_cast<int>(bar_end) - 1, Y0 + 39, WHITE},
          {"bar track after 62 %", static_cast<int>(bar_end) + 1, Y0 + 39, TRACK},
          {"bar track", 400, Y0 + 39, TRACK},
          {"bar track, end", RIGHT_MARGIN - 2, Y0 + 39, TRACK},
          {"above the bar", 200, Y0 + 35, PANEL},
          {"below the bar", 200, Y0 + 42, PANEL}},
         {}},
        {"done", L"",
         {primary_button("Lancer Vornel"),
          {"result box", RIGHT_MARGIN - 8, Y0 + 4, BOX_FILL},
          {"result box border", RIGHT_MARGIN - 1, Y0 + 29, BOX_BORDER},
          {"disc", X0 + 19, Y0 + 29, WHITE},
          {"below the box, no warning", X0 + 7, Y0 + 80, PANEL}},
         {{"tick on the disc", X0 + 22, Y0 + 23, X0 + 34, Y0 + 35, TICK, 40}}},
        {"done-warn", L"",
         {primary_button("Lancer Vornel"), {"warning glyph, base", X0 + 7, Y0 + 74 + 14, WARNING}},
         {{"warning glyph", X0, Y0 + 74, X0 + 14, Y0 + 74 + 15, WARNING, 0}}},
        {"uninstall", L"",
         {{"Désinstaller, danger", RIGHT_MARGIN - 8, FOOTER_CENTRE, danger_fill},
          {"Désinstaller border", RIGHT_MARGIN - 1, FOOTER_CENTRE, over({160, 50, 54, 179}, danger_fill)},
          {"confirmation box", RIGHT_MARGIN - 8, Y0 + 4, BOX_FILL},
          {"confirmation box border", RIGHT_MARGIN - 1, Y0 + 34, BOX_BORDER}},
         {}},
        {"uninstalled", L"", {primary_button("Fermer"), {"disc", X0 + 19, Y0 + 29, WHITE}}, {}},
        {"error", L"",
         {primary_button("Réessayer"),
          {"failure box", RIGHT_MARGIN - 8, Y0 + 9, failure_fill},
          {"failure box border, right", RIGHT_MARGIN - 1, Y0 + 24, failure_border},
          {"failure box border, top", 300, Y0, failure_border},
          {"below the failure box", 300, Y0 + 58, PANEL}},
         {{"failure glyph", X0 + 17, Y0 + 16, X0 + 35, Y0 + 34, FAILURE, 0}}},
    };
}

std::string scene_argument(const std::string& name) {
    return name == "welcome-no-desktop" ? "welcome" : name;
}

class ScreenCaptures : public ::testing::Test {
protected:
    void SetUp() override {
        // Off every window, which all open in the middle of the screen.
        SetCursorPos(0, 0);
        make_dirs(artefacts_);
    }

    std::optional<Image> capture(const Scene& scene) {
        const std::wstring shot = temp_ / (widen(scene.name) + L".png");
        std::wstring args = L"--shot " + quote_arg(shot) + L" --state " + widen(scene_argument(scene.name)) +
                            L" --dir " + quote_arg(temp_ / L"Jeux\\Vornel") + L" --no-shortcuts";
        if (!scene.extra_args.empty()) args += L" " + scene.extra_args;
        RunOptions options;
        options.env[L"WINDIR"] = fonts_.windir.path();
        const ProcessResult run = run_window_program(installer_exe(), args, options);
        EXPECT_EQ(run.exit_code, 0u) << scene.name;
        EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n") << scene.name << run.err;
        if (exists(shot)) copy_file(shot, artefacts_ + L"\\" + widen(scene.name) + L".png");
        return read_image(shot);
    }

    TempDir temp_;
    FontsFolder fonts_{inter_pair()};
    std::wstring artefacts_ = build_path(L"artefacts\\screens");
};

TEST_F(ScreenCaptures, EveryScenePaintsThePaletteWhereTheGeometryPutsIt) {
    std::vector<std::pair<std::string, Image>> images;
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        const std::optional<Image> image = capture(scene);
        ASSERT_TRUE(image) << "no picture for " << scene.name;
        ASSERT_EQ(image->width, 560);
        ASSERT_EQ(image->height, 380);

        std::vector<Probe> probes = common_probes();
        probes.insert(probes.end(), scene.probes.begin(), scene.probes.end());
        for (const Probe& p : probes)
            EXPECT_LE(distance(image->at(p.x, p.y), p.expected), 1)
                << p.what << " at (" << p.x << ", " << p.y << "): " << image->at(p.x, p.y) << ", expected "
                << p.expected;
        for (const LineProbe& line : scene.lines) {
            int best = 256;
            for (int y = line.y0; y <= line.y1; ++y)
                for (int x = line.x0; x <= line.x1; ++x) best = std::min(best, distance(image->at(x, y), line.expected));
            EXPECT_LE(best, line.tolerance) << line.what << ": no pixel near " << line.expected;
        }
        images.emplace_back(scene.name, *image);
    }

    // The two already-installed scenes differ by their subtitle and label only.
    const auto find = [&](const std::string& name) -> const Image& {
        for (const auto& [n, image] : images)
            if (n == name) return image;
        throw std::runtime_error("no scene " + name);
    };
    EXPECT_NE(find("update").rgba, find("reinstall").rgba);
    EXPECT_NE(find("welcome").rgba, find("welcome-no-desktop").rgba);
}

}  // namespace
}  // namespace vornel::test
