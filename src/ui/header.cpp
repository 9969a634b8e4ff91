#include "ui/header.h"

#include <algorithm>
#include <array>

#include "logo_maze.h"
#include "ui/palette.h"

namespace vornel {

using tk::FontFamily;
using tk::Rect;
using tk::Vec2;

void draw_header(tk::Area& area, const Rect& content, std::string_view title, std::string_view subtitle) {
    tk::Painter& painter = area.painter();
    const Rect tile{{content.min.x + 32, content.min.y + 34}, {content.min.x + 80, content.min.y + 82}};
    painter.rect(tile, 11, LOGO_TILE_FILL, {1, LOGO_TILE_BORDER});

    const Vec2 origin = tile.min + Vec2{12, 12};
    const float unit = (48.0f - 2 * 12) / MAZE_GRID_SPAN;
    const tk::Stroke stroke{MAZE_STROKE_WIDTH * unit, WHITE};
    const auto at = [&](MazePoint p) { return origin + Vec2{p.x, p.y} * unit; };
    std::array<Vec2, MAZE_PATH.size()> points;
    std::transform(MAZE_PATH.begin(), MAZE_PATH.end(), points.begin(), at);
    painter.line(points, false, stroke);
    painter.line_segment(at(MAZE_SIDE_FROM), at(MAZE_SIDE_TO), stroke);

    const tk::Galley heading =
        area.ctx().layout_single_line(title, {21, FontFamily::named("heading")}, TEXT_MAIN);
    painter.galley({content.min.x + 98, content.min.y + 35}, heading);

    const float wrap = (content.max.x - 32) - (content.min.x + 98);
    const tk::Galley sub = area.ctx().layout_wrapped(subtitle, {13.5f, FontFamily::proportional()}, TEXT_DIM, wrap);
    if (!sub.empty()) painter.galley({content.min.x + 98, content.min.y + 64}, sub);
}

}  // namespace vornel
