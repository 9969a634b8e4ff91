#pragma once
// The three line glyphs: a check, a folder and a warning triangle.

#include <array>

#include "ui/toolkit/toolkit.h"

namespace vornel {

std::array<tk::Vec2, 3> check_glyph_points(const tk::Rect& rect);
// 0 when the colour is fully transparent: nothing is drawn then.
float check_glyph_width(const tk::Rect& rect, tk::Color32 color);

void check_glyph(tk::Painter& painter, const tk::Rect& rect, tk::Color32 color);
void folder_glyph(tk::Painter& painter, const tk::Rect& rect, tk::Color32 color);
void warning_glyph(tk::Painter& painter, const tk::Rect& rect, tk::Color32 color);

}  // namespace vornel
