/*
 * Draws the folder row and the tick-or-cross row from the shared palette and glyphs. Both place
 * their parts by fixed offsets and keep no state: folder_row reports a click for the current frame
 * only, and it is up to the caller to act on it.
 */
#include "ui/rows.h"

#include "ui/glyphs.h"
#include "ui/palette.h"
#include "ui/widgets.h"

namespace vornel {

using tk::FontFamily;
using tk::Rect;
using tk::Vec2;

bool folder_row(tk::Area& area, const Rect& row, std::string_view path, bool with_button) {
    area.painter().rect(row, 8, BOX_FILL, {1, BOX_BORDER});
    // Centre of the 16 × 14 folder icon, which therefore spans 14 to 30 from the row's left edge;
    // the path starts at 40.
    const Vec2 c{row.min.x + 22, (row.min.y + row.max.y) / 2};
    folder_glyph(area.painter(), {c - Vec2{8, 7}, c + Vec2{8, 7}}, TEXT_DIM);

    bool clicked = false;
    float right_limit = row.max.x - 14;
    if (with_button) {
        float cursor = row.max.x - 7;
        clicked = draw_button(area, cursor, c.y, ButtonStyle::Secondary, "Changer…", 28).clicked;
        // Must follow draw_button, which is handed cursor; the path is then truncated 10 before
        // it.
        right_limit = cursor - 10;
    }

    const float left = row.min.x + 40;
    const tk::Galley text =
        area.ctx().layout_truncated(path, {13, FontFamily::proportional()}, TEXT_MAIN, right_limit - left);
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
        const float d = 0.18f * 16;
        const tk::Stroke stroke{1.6f, TEXT_DIM};
        // The two diagonals share the inset d, so the cross stays centred in the same box as the
        // check.
        painter.line_segment({x + d, y + 1 + d}, {x + 16 - d, y + 17 - d}, stroke);
        painter.line_segment({x + 16 - d, y + 1 + d}, {x + d, y + 17 - d}, stroke);
    }

    const tk::Galley head = area.ctx().layout_single_line(heading, {13, FontFamily::named("heading")}, TEXT_MAIN);
    painter.galley({x + 28, y}, head);
    const tk::Galley text =
        area.ctx().layout_wrapped(body, {12.5f, FontFamily::proportional()}, TEXT_DIM, box.width() - 60);
    // The body sits 19 below the heading, and an empty one draws nothing.
    if (!text.empty()) painter.galley({x + 28, y + 19}, text);
}

}  // namespace vornel
