/*
 * Draws a check, a folder outline and a warning triangle as strokes placed inside the rectangle
 * given. The check's points and stroke width come from two functions that need no painter;
 * check_glyph combines them and draws.
 */
#include "ui/glyphs.h"

#include <algorithm>

namespace vornel {

using tk::Color32;
using tk::Rect;
using tk::Vec2;

// Fractions of the rectangle, with y growing downwards: a 16 × 16 box at the origin gives (1.6,
// 8.8), (6.4, 13.28) and (14.72, 3.2).
std::array<Vec2, 3> check_glyph_points(const Rect& r) {
    const float w = r.width();
    const float h = r.height();
    return {{{r.min.x + 0.10f * w, r.min.y + 0.55f * h},
             {r.min.x + 0.40f * w, r.min.y + 0.83f * h},
             {r.min.x + 0.92f * w, r.min.y + 0.20f * h}}};
}

float check_glyph_width(const Rect& rect, Color32 color) {
    if (color.a == 0) return 0;
    // The floor of 1.6 takes over below a width of 10, which keeps small checks visible.
    return std::max(0.16f * rect.width(), 1.6f);
}

void check_glyph(tk::Painter& painter, const Rect& rect, Color32 color) {
    const float width = check_glyph_width(rect, color);
    if (width <= 0) return;
    const auto points = check_glyph_points(rect);
    painter.line(points, false, {width, color});
}

void folder_glyph(tk::Painter& painter, const Rect& r, Color32 color) {
    const float w = r.width();
    // The tab takes 40% of the width, then slopes down by a fixed 2.5 whatever the size.
    const std::array<Vec2, 6> points{{{r.min.x, r.max.y},
                                      {r.min.x, r.min.y},
                                      {r.min.x + 0.4f * w, r.min.y},
                                      {r.min.x + 0.4f * w + 2.5f, r.min.y + 2.5f},
                                      {r.max.x, r.min.y + 2.5f},
                                      {r.max.x, r.max.y}}};
    painter.line(points, true, {1.3f, color});
}

void warning_glyph(tk::Painter& painter, const Rect& r, Color32 color) {
    const float cx = (r.min.x + r.max.x) / 2;
    const float h = r.height();
    const std::array<Vec2, 3> triangle{{{cx, r.min.y + 0.5f}, {r.max.x, r.max.y - 0.5f}, {r.min.x, r.max.y - 0.5f}}};
    painter.line(triangle, true, {1.5f, color});
    // Stem and dot of the exclamation mark, both placed by height.
    painter.line_segment({cx, r.min.y + 0.38f * h}, {cx, r.min.y + 0.66f * h}, {1.5f, color});
    painter.circle_filled({cx, r.min.y + 0.8f * h}, 1, color);
}

}  // namespace vornel
