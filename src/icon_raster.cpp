/*
 * Draws the icon by testing sample points against plain shapes. The maze becomes axis-aligned
 * segments at compile time; a call scales them to pixel rectangles, then counts how many of a
 * pixel's sample points fall in the rounded tile and how many of those hit a stroke. The first
 * count gives the alpha, the ratio of the two gives the grey. No state is kept between calls.
 */
#include "icon_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "logo_maze.h"

// Every value is a 32-bit float computed in the order written, and the build
// forbids fused multiply-adds: the icon file in assets/ is generated from
// these exact bytes and a test compares them.

namespace vornel {
namespace {

struct GridSegment {
    float ax, ay, bx, by;
};

// The maze as axis-aligned segments: the path's, then the side stroke.
constexpr std::array<GridSegment, MAZE_PATH.size()> figure_segments() {
    std::array<GridSegment, MAZE_PATH.size()> segments{};
    for (std::size_t i = 0; i + 1 < MAZE_PATH.size(); ++i)
        segments[i] = {MAZE_PATH[i].x, MAZE_PATH[i].y, MAZE_PATH[i + 1].x, MAZE_PATH[i + 1].y};
    // Eleven points make ten segments, so an array as long as the path has one slot left for the
    // side stroke.
    segments.back() = {MAZE_SIDE_FROM.x, MAZE_SIDE_FROM.y, MAZE_SIDE_TO.x, MAZE_SIDE_TO.y};
    return segments;
}
constexpr std::array<GridSegment, MAZE_PATH.size()> FIGURE = figure_segments();

constexpr float GRID_SPAN = MAZE_GRID_SPAN;
constexpr float STROKE_WIDTH = MAZE_STROKE_WIDTH;
constexpr float MIN_STROKE_PIXELS = 0.55f;
constexpr float HALF_STROKE_FACTOR = 0.5f;
constexpr float CORNER_RADIUS_FRACTION = 0.22f;
constexpr std::array<float, 5> SAMPLE_OFFSETS = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
constexpr float SAMPLE_COUNT = 25.0f;
constexpr float BACKGROUND_GREY = 11.0f;
constexpr float FIGURE_GREY_SPAN = 244.0f;
constexpr float FULL_ALPHA = 255.0f;

struct Rect {
    float left, top, right, bottom;
};

std::uint8_t to_byte(float value) {
    // std::round rounds halves away from zero.
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

}  // namespace

std::vector<std::uint8_t> rasterize_icon(std::uint32_t size) {
    const std::size_t side = size;
    std::vector<std::uint8_t> pixels(side * side * 4, 0);

    const float s = static_cast<float>(size);
    // The narrower margin leaves small icons more pixels for the maze: at 24 the grid spans 24 - 2
    // * 2.88 = 18.24 pixels, at 25 it spans 25 - 2 * 5 = 15.
    const float m = size < 25 ? s * 0.12f : s * 0.2f;
    const float u = (s - (m + m)) / GRID_SPAN;
    // The floor takes over up to size 8, where the stroke would be 0.525 pixels wide and is raised
    // to 0.55.
    const float e = std::max(STROKE_WIDTH * u, MIN_STROKE_PIXELS) * HALF_STROKE_FACTOR;
    const auto g = [u, m](float k) { return k * u + m; };

    std::array<Rect, FIGURE.size()> strokes{};
    for (std::size_t n = 0; n < FIGURE.size(); ++n) {
        const GridSegment& seg = FIGURE[n];
        // The path runs both ways along the axes, hence min and max. Growing the ends by `e` as
        // well makes neighbouring strokes overlap and fill their corner.
        strokes[n] = {std::min(g(seg.ax), g(seg.bx)) - e, std::min(g(seg.ay), g(seg.by)) - e,
                      std::max(g(seg.ax), g(seg.bx)) + e, std::max(g(seg.ay), g(seg.by)) + e};
    }

    const float r = CORNER_RADIUS_FRACTION * s;
    const float h = s - r;
    const float r2 = r * r;
    // Nearest coordinate within the tile's inner square. At size 100, r is 22: (0.1, 50.5) is 21.9
    // from that square and inside, (0.1, 0.1) is about 31 away and outside.
    const auto clamp_to_core = [r, h](float v) { return std::min(h, std::max(r, v)); };
    const auto in_tile = [&](float x, float y) {
        const float dx = x - clamp_to_core(x);
        const float dy = y - clamp_to_core(y);
        return dx * dx + dy * dy <= r2;
    };
    const auto on_figure = [&](float x, float y) {
        return std::any_of(strokes.begin(), strokes.end(), [x, y](const Rect& rect) {
            return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
        });
    };

    for (std::size_t i = 0; i < side; ++i) {
        for (std::size_t j = 0; j < side; ++j) {
            int a = 0;
            int c = 0;
            for (const float oy : SAMPLE_OFFSETS) {
                for (const float ox : SAMPLE_OFFSETS) {
                    const float x = static_cast<float>(j) + ox;
                    const float y = static_cast<float>(i) + oy;
                    if (!in_tile(x, y)) continue;
                    ++a;
                    if (on_figure(x, y)) ++c;
                }
            }
            // Leaves the pixel at its initial four zeros and keeps the division below from
            // dividing by zero.
            if (a == 0) continue;
            const float fa = static_cast<float>(a);
            // Dividing by `a`, not by 25, keeps the tile's edge from darkening the colour; the
            // alpha carries the coverage. With a = 20 and c = 10 the grey is 133 and the alpha
            // 204.
            const std::uint8_t grey = to_byte(static_cast<float>(c) / fa * FIGURE_GREY_SPAN + BACKGROUND_GREY);
            const std::uint8_t alpha = to_byte(fa / SAMPLE_COUNT * FULL_ALPHA);
            std::uint8_t* pixel = &pixels[(i * side + j) * 4];
            pixel[0] = grey;
            pixel[1] = grey;
            pixel[2] = grey;
            pixel[3] = alpha;
        }
    }
    return pixels;
}

}  // namespace vornel
