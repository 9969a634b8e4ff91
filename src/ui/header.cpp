/*
 * Draws the header of a screen, the folder and list rows, and the small line glyphs, and shortens
 * long texts. Everything is placed by fixed offsets from the rectangle or coordinates passed in,
 * and nothing is kept between frames. The rows call the glyph functions for their icons and the
 * toolkit's context for text layout. shorten_middle stands apart from the drawing: it works on
 * code points alone and returns a new string.
 */
#include "ui/header.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "ui/widgets.h"

namespace vornel {
namespace {

using tk::Color32;
using tk::FontFamily;
using tk::FontId;
using tk::Rect;
using tk::Vec2;

constexpr Color32 TEXT_MAIN{237, 237, 239, 255};
constexpr Color32 TEXT_DIM{148, 148, 155, 255};

// The maze figure of the logo on its 22 × 22 grid: one open path winding
// inward, and the stroke down the left side.
constexpr std::array<Vec2, 11> MAZE_PATH{{{1, 1},
                                          {21, 1},
                                          {21, 21},
                                          {5, 21},
                                          {5, 5},
                                          {17, 5},
                                          {17, 17},
                                          {9, 17},
                                          {9, 9},
                                          {13, 9},
                                          {13, 13}}};
constexpr Vec2 MAZE_SEGMENT_FROM{1, 1};
// Stops at 17 while the path's bottom row ends at x = 5, which leaves the lower left corner of the
// maze open.
constexpr Vec2 MAZE_SEGMENT_TO{1, 17};

// Byte offsets where each code point of a valid UTF-8 text begins.
std::vector<std::size_t> code_point_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    // Steps by the decoded length of each code point: "aéb" gives 0, 1 and 3, since é takes two
    // bytes.
    for (std::size_t i = 0; i < text.size(); i += decode_utf8_at(text, i).length) starts.push_back(i);
    return starts;
}

}  // namespace

void draw_header(tk::Area& area, const Rect& content, std::string_view title, std::string_view subtitle) {
    tk::Painter& painter = area.painter();
    const Rect tile{{content.min.x + 32, content.min.y + 34}, {content.min.x + 80, content.min.y + 82}};
    painter.rect(tile, 11, {9, 9, 10, 255}, {1, {64, 64, 70, 255}});

    const Vec2 origin = tile.min + Vec2{12, 12};
    // The 48-wide tile less a margin of 12 on both sides leaves 24 for 22 grid units, about 1.09
    // each. The tile size and the margin are repeated here as numbers, so a change to the tile or
    // to origin must be made here too.
    const float unit = (48.0f - 2 * 12) / 22;
    const tk::Stroke stroke{1.9f * unit, {255, 255, 255, 255}};
    std::array<Vec2, MAZE_PATH.size()> points;
    std::transform(MAZE_PATH.begin(), MAZE_PATH.end(), points.begin(),
                   [&](Vec2 p) { return origin + p * unit; });
    painter.line(points, false, stroke);
    painter.line_segment(origin + MAZE_SEGMENT_FROM * unit, origin + MAZE_SEGMENT_TO * unit, stroke);

    // Laid out without a width limit, unlike the subtitle: a title too long for the window is
    // neither wrapped nor cut.
    const tk::Galley heading =
        area.ctx().layout_single_line(title, {21, FontFamily::named("heading")}, TEXT_MAIN);
    painter.galley({content.min.x + 98, content.min.y + 35}, heading);

    // The text starts 18 to the right of the tile and keeps a margin of 32 at the right edge. A
    // content width of 560 leaves 560 - 32 - 98 = 430 for wrapping.
    const float wrap = (content.max.x - 32) - (content.min.x + 98);
    const tk::Galley sub = area.ctx().layout_wrapped(subtitle, {13.5f, FontFamily::proportional()}, TEXT_DIM, wrap);
    if (!sub.empty()) painter.galley({content.min.x + 98, content.min.y + 64}, sub);
}

bool folder_row(tk::Area& area, const Rect& row, std::string_view path, bool with_button) {
    area.painter().rect(row, 8, {22, 22, 24, 255}, {1, {35, 35, 38, 255}});
    const Vec2 c{row.min.x + 22, (row.min.y + row.max.y) / 2};
    folder_glyph(area.painter(), {c - Vec2{8, 7}, c + Vec2{8, 7}}, TEXT_DIM);

    bool clicked = false;
    // Without a button the path may run to 14 before the box's edge; with one, the limit is worked
    // out again below.
    float right_limit = row.max.x - 14;
    if (with_button) {
        float cursor = row.max.x - 7;
        clicked = draw_button(area, cursor, c.y, ButtonStyle::Secondary, "Changer…", 28).clicked;
        // Computed after the draw_button call, so that any move it makes to cursor counts. The 10
        // keeps the path off the button.
        right_limit = cursor - 10;
    }

    const float left = row.min.x + 40;
    const tk::Galley text =
        area.ctx().layout_truncated(path, {13, FontFamily::proportional()}, TEXT_MAIN, right_limit - left);
    // Centred on the row by the height of the laid-out text, which is only known after layout.
    if (!text.empty()) area.painter().galley({left, c.y - text.size().y / 2}, text);
    return clicked;
}

void list_row(tk::Area& area, float x, const Rect& box, float y, bool ticked, std::string_view heading,
              std::string_view body) {
    tk::Painter& painter = area.painter();
    const Rect glyph{{x, y + 1}, {x + 16, y + 17}};
    if (ticked) {
        check_glyph(painter, glyph, TEXT_MAIN);
    } else {
        // Insets the cross by 18% of the 16-wide glyph box, 2.88 on each side, so its strokes run
        // from 2.88 to 13.12.
        const float d = 0.18f * 16;
        const tk::Stroke stroke{1.6f, TEXT_DIM};
        painter.line_segment({x + d, y + 1 + d}, {x + 16 - d, y + 17 - d}, stroke);
        painter.line_segment({x + 16 - d, y + 1 + d}, {x + d, y + 17 - d}, stroke);
    }

    const tk::Galley head = area.ctx().layout_single_line(heading, {13, FontFamily::named("heading")}, TEXT_MAIN);
    painter.galley({x + 28, y}, head);
    const tk::Galley text =
        area.ctx().layout_wrapped(body, {12.5f, FontFamily::proportional()}, TEXT_DIM, box.width() - 60);
    if (!text.empty()) painter.galley({x + 28, y + 19}, text);
}

// Keeps the start and the end of a text and puts "…" between them, so that the result has exactly
// limit code points when the text is longer. Counting in code points rather than bytes means that
// no character is cut in two.
std::string shorten_middle(std::string_view text, std::size_t limit) {
    const std::vector<std::size_t> starts = code_point_starts(text);
    const std::size_t n = starts.size();
    if (n <= limit) return std::string(text);
    // Nothing fits in no characters at all.
    if (limit == 0) return {};
    // One place goes to the ellipsis; a third of the rest, rounded down, goes to the start and
    // what remains to the end. A limit of 10 gives 3 + 1 + 6. The end gets the larger share.
    const std::size_t head = (limit - 1) / 3;
    const std::size_t tail = limit - head - 1;
    const std::size_t head_end = starts[head];
    // A limit of 1 leaves no tail, and starts[n] would lie past the end of the vector, so the
    // text's size is used instead. The result is then "…" alone.
    const std::size_t tail_start = tail == 0 ? text.size() : starts[n - tail];
    return std::string(text.substr(0, head_end)) + "…" + std::string(text.substr(tail_start));
}

// The low point sits at 83% of the height and the long arm ends near the top right, so the mark
// keeps its shape in a rectangle of any proportions.
std::array<Vec2, 3> check_glyph_points(const Rect& r) {
    const float w = r.width();
    const float h = r.height();
    return {{{r.min.x + 0.10f * w, r.min.y + 0.55f * h},
             {r.min.x + 0.40f * w, r.min.y + 0.83f * h},
             {r.min.x + 0.92f * w, r.min.y + 0.20f * h}}};
}

float check_glyph_width(const Rect& rect, Color32 color) {
    if (color.a == 0) return 0;
    // A 16-wide box gives 2.56; at a width of 10 or less the stroke stays at 1.6.
    return std::max(0.16f * rect.width(), 1.6f);
}

void check_glyph(tk::Painter& painter, const Rect& rect, Color32 color) {
    const float width = check_glyph_width(rect, color);
    // Zero comes from a fully transparent colour, for which there is nothing to paint.
    if (width <= 0) return;
    const auto points = check_glyph_points(rect);
    painter.line(points, false, {width, color});
}

void folder_glyph(tk::Painter& painter, const Rect& r, Color32 color) {
    const float w = r.width();
    const std::array<Vec2, 6> points{{{r.min.x, r.max.y},
                                      {r.min.x, r.min.y},
                                      {r.min.x + 0.4f * w, r.min.y},
                                      {r.min.x + 0.4f * w + 2.5f, r.min.y + 2.5f},
                                      {r.max.x, r.min.y + 2.5f},
                                      {r.max.x, r.max.y}}};
    // The outline is closed, so its bottom edge is the join from the last point back to the first.
    painter.line(points, true, {1.3f, color});
}

void warning_glyph(tk::Painter& painter, const Rect& r, Color32 color) {
    const float cx = (r.min.x + r.max.x) / 2;
    const float h = r.height();
    // The half-unit insets at top and bottom keep most of the 1.5-wide stroke within the
    // rectangle's height.
    const std::array<Vec2, 3> triangle{{{cx, r.min.y + 0.5f}, {r.max.x, r.max.y - 0.5f}, {r.min.x, r.max.y - 0.5f}}};
    painter.line(triangle, true, {1.5f, color});
    painter.line_segment({cx, r.min.y + 0.38f * h}, {cx, r.min.y + 0.66f * h}, {1.5f, color});
    painter.circle_filled({cx, r.min.y + 0.8f * h}, 1, color);
}

}  // namespace vornel
