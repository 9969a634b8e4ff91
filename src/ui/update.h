#pragma once
// The installer window's per-frame update: capture mode, the close refusal
// while work runs, and the central area that the screens are drawn in.

#include <memory>

#include "ui/app_state.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

void app_update(InstallerApp& app, tk::Context& ctx);

// The image of the first screenshot event of this frame.
std::shared_ptr<const tk::ColorImage> find_screenshot_event(const tk::Context& ctx);

bool viewport_close_requested(const tk::Context& ctx);

void central_panel_body(InstallerApp& app, tk::Area& area, const tk::Rect& rect);

}  // namespace vornel
