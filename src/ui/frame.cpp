/*
 * Draws one frame and then carries out what the user asked for in it. draw_and_record paints the
 * footer, gathers the key state and texts that the screens need, and returns the action recorded
 * by draw_screen; draw_frame applies that action only afterwards, so it cannot replace the screen
 * while it is still being drawn.
 */
#include "ui/frame.h"

#include <string>

#include "common/console.h"
#include "common/system.h"
#include "common/text.h"
#include "engine/payload.h"
#include "ui/actions.h"
#include "ui/palette.h"
#include "ui/screens.h"
#include "ui/test_seams.h"

namespace vornel {

namespace {

// The screen trace of test_seams.h: one line per change of screen.
void trace_screen(const Screen& screen) {
    if (!get_env(TRACE_SCREENS_VARIABLE)) return;
    static constexpr const char* OPERATIONS[] = {"Install", "Update", "Uninstall"};
    // Indexes by the enum's value, so OPERATIONS must keep the order of Operation: Install 0,
    // Update 1, Uninstall 2.
    const auto op = [](Operation o) { return OPERATIONS[static_cast<int>(o)]; };
    std::string line = "écran : ";
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            // With no final else, a screen type added without a branch here still compiles and is
            // traced as the bare prefix.
            if constexpr (std::is_same_v<S, screen::Install>) line += "Install";
            else if constexpr (std::is_same_v<S, screen::AlreadyInstalled>) line += "AlreadyInstalled";
            else if constexpr (std::is_same_v<S, screen::Working>) line += fill("Working {}", {op(s.op)});
            else if constexpr (std::is_same_v<S, screen::Done>)
                line += fill("Done {} ({} avertissements)", {op(s.op), std::to_string(s.warnings.size())});
            else if constexpr (std::is_same_v<S, screen::Failed>) line += fill("Failed {} : {}", {op(s.op), s.message.text});
            else if constexpr (std::is_same_v<S, screen::ConfirmUninstall>) line += "ConfirmUninstall";
        },
        screen);
    write_line(Stream::Out, line);
}

}  // namespace

UiAction draw_and_record(InstallerApp& app, tk::Area& area, const tk::Rect& rect) {
    const FrameLayout layout = FrameLayout::from_panel(rect);
    FrameInput input;
    input.enter = area.ctx().input().key_pressed(tk::Key::Enter);

    tk::Painter& painter = area.painter();
    painter.rect({{rect.min.x, layout.footer_top}, rect.max}, 0, FOOTER_BAND);
    // The half-pixel offset centres the 1-wide line so that it covers footer_top to footer_top +
    // 1.
    painter.line_segment({rect.min.x, layout.footer_top + 0.5f}, {rect.max.x, layout.footer_top + 0.5f},
                         {1, FOOTER_LINE});

    input.folder_text = to_utf8_lossy(app.options.dir);
    input.size_text = size_text(payload_size());

    return draw_screen(app, area, layout, input);
}

void draw_frame(InstallerApp& app, tk::Area& area, const tk::Rect& rect) {
    UiAction action = draw_and_record(app, area, rect);
    // Read before apply_action, which may replace the screen. Only the variant's index is
    // compared, so a new payload of the same screen type leaves no trace line.
    const std::size_t shown = app.screen.index();
    apply_action(app, area.ctx(), std::move(action));
    if (app.screen.index() != shown) trace_screen(app.screen);
}

}  // namespace vornel
