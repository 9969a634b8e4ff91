#pragma once
// Everything the window shows, drawn from the state once per frame.

#include "ui/actions.h"
#include "ui/app_state.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

// Draws the frame and applies the one action its screen recorded.
void draw_frame(InstallerApp& app, tk::Area& area, const tk::Rect& rect);

// The drawing half of draw_frame: the footer band, then the screen; gives
// the action it recorded, not yet applied.
UiAction draw_and_record(InstallerApp& app, tk::Area& area, const tk::Rect& rect);

}  // namespace vornel
