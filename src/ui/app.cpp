/*
 * Connects the toolkit to the installer: create_app prepares fonts, dark theme and styles on the
 * context, then hands the state to a window object that passes it to app_update on every update
 * call.
 */
#include "ui/app.h"

#include <utility>

#include "ui/style.h"
#include "ui/update.h"

namespace vornel {

namespace {

class InstallerWindow : public tk::App {
public:
    explicit InstallerWindow(InstallerApp app) : app_(std::move(app)) {}
    void update(tk::Context& ctx) override { app_update(app_, ctx); }
    std::array<float, 4> clear_color(const tk::Visuals& visuals) const override { return app_clear_color(visuals); }

private:
    InstallerApp app_;
};

}  // namespace

// Opaque near-black whatever the theme's visuals; 15 / 255 is about 0.059 on the 0 to 1 scale.
std::array<float, 4> app_clear_color(const tk::Visuals&) { return {15 / 255.0f, 15 / 255.0f, 16 / 255.0f, 1.0f}; }

std::unique_ptr<tk::App> create_app(InstallerApp app, tk::CreationContext& creation) {
    creation.ctx.set_fonts(build_font_definitions());
    creation.ctx.set_theme_preference(tk::ThemePreference::Dark);
    tweak_styles(creation.ctx);
    return std::make_unique<InstallerWindow>(std::move(app));
}

}  // namespace vornel
