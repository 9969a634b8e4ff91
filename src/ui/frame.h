#pragma once
// Everything the window shows, drawn from the state once per frame.

#include "ui/app_state.h"
#include "ui/toolkit.h"

namespace vornel {

void draw_frame(InstallerApp& app, tk::Area& area, const tk::Rect& rect);

}  // namespace vornel
