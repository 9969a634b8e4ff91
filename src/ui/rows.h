#pragma once
// The two rows the screens share: the folder in its box, and the
// tick-or-cross list row.

#include <string_view>

#include "ui/toolkit/toolkit.h"

namespace vornel {

// The folder in a box, with or without its "Changer…" button; true when that
// button was clicked in this frame.
bool folder_row(tk::Area& area, const tk::Rect& row, std::string_view path, bool with_button);

// A check (ticked) or a cross, a heading and a body wrapped to the box's
// width minus 60. Takes the area for its text layout.
void list_row(tk::Area& area, float x, const tk::Rect& box, float y, bool ticked, std::string_view heading,
              std::string_view body);

}  // namespace vornel
