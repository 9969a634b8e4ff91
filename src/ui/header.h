#pragma once
// The drawing pieces every screen shares: the header with the logo tile, the
// folder row, the tick-or-cross list row, three line glyphs, and the
// shortening of a long path in its middle.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui/toolkit/toolkit.h"

namespace vornel {

// The logo tile, the title and the wrapped subtitle, placed from the content
// rectangle (the screen above its footer).
void draw_header(tk::Area& area, const tk::Rect& content, std::string_view title, std::string_view subtitle);

// The folder in a box, with or without its "Changer…" button; true when that
// button was clicked in this frame.
bool folder_row(tk::Area& area, const tk::Rect& row, std::string_view path, bool with_button);

// A check (ticked) or a cross, a heading and a body wrapped to the box's
// width minus 60. Takes the area for its text layout.
void list_row(tk::Area& area, float x, const tk::Rect& box, float y, bool ticked, std::string_view heading,
              std::string_view body);

// The first (limit - 1) / 3 characters, "…", and the rest from the end, for
// exactly `limit` code points; a text that fits comes back unchanged.
std::string shorten_middle(std::string_view text, std::size_t limit);

std::array<tk::Vec2, 3> check_glyph_points(const tk::Rect& rect);
// 0 when the colour is fully transparent: nothing is drawn then.
float check_glyph_width(const tk::Rect& rect, tk::Color32 color);

void check_glyph(tk::Painter& painter, const tk::Rect& rect, tk::Color32 color);
void folder_glyph(tk::Painter& painter, const tk::Rect& rect, tk::Color32 color);
void warning_glyph(tk::Painter& painter, const tk::Rect& rect, tk::Color32 color);

}  // namespace vornel
