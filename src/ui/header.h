#pragma once
// The header every screen opens with: the logo tile, the title and the
// wrapped subtitle.

#include <string_view>

#include "ui/toolkit/toolkit.h"

namespace vornel {

// Placed from the content rectangle (the screen above its footer).
void draw_header(tk::Area& area, const tk::Rect& content, std::string_view title, std::string_view subtitle);

}  // namespace vornel
