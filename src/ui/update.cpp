#include "ui/update.h"

#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/text.h"
#include "ui/frame.h"
#include "ui/image_file.h"
#include "ui/style.h"

namespace vornel {

namespace {

constexpr std::uint32_t SCREENSHOT_FRAME = 12;
constexpr std::uint32_t CAPTURE_FRAME_LIMIT = 150;

// What the screens are drawn from. The capture counters are left out: a
// capture asks for its own frames.
struct DrawnState {
    InstallOptions options;
    std::optional<std::string> installed_version;
    Screen screen;
    bool uninstall_mode = false;
    friend bool operator==(const DrawnState&, const DrawnState&) = default;
};

DrawnState drawn_state(const InstallerApp& app) {
    return {app.options, app.installed_version, app.screen, app.uninstall_mode};
}

void capture_step(InstallerApp& app, tk::Context& ctx) {
    ++app.capture_frames;
    // Frames follow one another without any input, as fast as they can be
    // drawn: nobody watches them at display pace.
    ctx.request_immediate_repaint();
    if (app.capture_frames == SCREENSHOT_FRAME && !app.screenshot_requested) {
        app.screenshot_requested = true;
        ctx.send_viewport_command(tk::ViewportCommand::Screenshot);
    }
    if (const auto image = find_screenshot_event(ctx)) {
        const std::vector<std::uint8_t> pixels(image->rgba.begin(), image->rgba.end());
        const Status saved = save_rgba_image(*app.capture_path, image->width, image->height, pixels);
        if (saved) write_line(Stream::Out, fill("capture enregistrée : {}", {to_utf8_lossy(*app.capture_path)}));
        else write_line(Stream::Err, fill("capture impossible : {}", {saved.error().text}));
        ctx.send_viewport_command(tk::ViewportCommand::Close);
    }
    if (app.capture_frames > CAPTURE_FRAME_LIMIT) {
        write_line(Stream::Err, "capture : délai dépassé");
        ctx.send_viewport_command(tk::ViewportCommand::Close);
    }
}

}  // namespace

std::shared_ptr<const tk::ColorImage> find_screenshot_event(const tk::Context& ctx) {
    for (const tk::Event& event : ctx.input().events)
        if (const auto* shot = std::get_if<tk::ScreenshotEvent>(&event)) return shot->image;
    return nullptr;
}

bool viewport_close_requested(const tk::Context& ctx) { return ctx.input().close_requested; }

void central_panel_body(InstallerApp& app, tk::Area& area, const tk::Rect& rect) { draw_frame(app, area, rect); }

void app_update(InstallerApp& app, tk::Context& ctx) {
    const DrawnState before = drawn_state(app);
    if (app.capture_path) capture_step(app, ctx);
    // Work in progress cannot be left half done by closing the window; a
    // capture run always closes.
    if (std::holds_alternative<screen::Working>(app.screen) && viewport_close_requested(ctx) && !app.capture_path)
        ctx.send_viewport_command(tk::ViewportCommand::CancelClose);
    tk::central_panel(ctx, tk::PanelFrame{PANEL_FILL},
                      [&](tk::Area& area, tk::Rect rect) { central_panel_body(app, area, rect); });
    // The frame's action is applied once the frame is drawn, and a checkbox
    // turns its flag over halfway through: what they changed shows in the
    // next frame, which must not wait for input that may never come (a click
    // leaves the pointer still).
    if (drawn_state(app) != before) ctx.request_repaint();
}

}  // namespace vornel
