// Opens a toolkit window with the installer's fonts, draws two lines of
// text, saves the picture to the path it is given, then closes. Exit code 0
// once the picture is saved.
#include <windows.h>

#include "ui/image_file.h"
#include "ui/style.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace vornel::tk;

// The work is spread over updates: one asks for the screenshot, and a later one finds the image
// among the input events, saves it and asks to close.
class Probe : public App {
public:
    Probe(std::wstring path, bool* saved) : path_(std::move(path)), saved_(saved) {}
    void update(Context& ctx) override {
        central_panel(ctx, {Color32::rgb(15, 15, 16)}, [](Area& area, Rect) {
            Painter& p = area.painter();
            p.text({98, 35}, Align2::LEFT_TOP, "Installer Vornel", {21, FontFamily::named("heading")},
                   Color32::rgb(237, 237, 239));
            // Wrapping at 430 from x = 98 keeps the text left of 528, inside the 560 width that
            // wmain asks for.
            p.galley({98, 64}, area.ctx().layout_wrapped("L'atelier pour créer ton metroidvania, sans code.",
                                                         {13.5f, FontFamily::proportional()},
                                                         Color32::rgb(237, 237, 239), 430));
        });
        // Equality with 3 makes the request go out once, though frames_ keeps growing.
        if (++frames_ == 3) ctx.send_viewport_command(ViewportCommand::Screenshot);
        for (const Event& e : ctx.input().events)
            if (const auto* shot = std::get_if<ScreenshotEvent>(&e)) {
                *saved_ = vornel::save_rgba_image(path_, shot->image->width, shot->image->height, shot->image->rgba).ok();
                ctx.send_viewport_command(ViewportCommand::Close);
            }
        // Both the count to 3 and the wait for the screenshot event advance only through further
        // updates, so each update asks for another.
        ctx.request_repaint();
    }

private:
    std::wstring path_;
    // Not owned: points to a local of wmain, which outlives run_native.
    bool* saved_;
    int frames_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    WindowOptions options;
    options.title = "Vornel text probe";
    options.inner_size = {560, 380};
    bool saved = false;
    const auto error = run_native("probe", options, [&](CreationContext& creation) {
        creation.ctx.set_fonts(vornel::build_font_definitions());
        return std::make_unique<Probe>(argv[1], &saved);
    });
    if (error) return 3;
    // 1 means the window ran without error but no picture was saved.
    return saved ? 0 : 1;
}
