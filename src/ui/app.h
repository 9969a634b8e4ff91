#pragma once
// The application object that the toolkit drives: it owns the window state
// and runs each frame's update.

#include <array>
#include <memory>

#include "ui/app_state.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

std::array<float, 4> app_clear_color(const tk::Visuals& visuals);

// The application-creation callback: fonts, theme and styles, then the
// object that owns the window state.
std::unique_ptr<tk::App> create_app(InstallerApp app, tk::CreationContext& creation);

}  // namespace vornel
