#pragma once
// The six screens, drawn element by element from the window state; each one
// records at most one action for the frame. The texts and the bar's motion
// are plain functions so that they can be checked without a window.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/types.h"
#include "ui/actions.h"
#include "ui/app_state.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

// The geometry every screen is placed by, from the panel rectangle.
struct FrameLayout {
    tk::Rect panel;
    tk::Rect content;  // above the footer band
    float x0 = 0;      // left edge of the body and the footer texts
    float y0 = 0;      // top of the first body element
    float width = 496;
    float right_margin = 0;
    float footer_top = 0;
    float footer_centre = 0;

    static FrameLayout from_panel(const tk::Rect& panel);
};

// What a frame hands to the screen it draws.
struct FrameInput {
    bool enter = false;        // Enter was pressed in this frame
    std::string folder_text;   // the install folder as display text
    std::string size_text;     // the application's size in Mo
};

// The inflated size in Mo with one decimal and a decimal comma: "12,9".
std::string size_text(std::uint64_t bytes);

// The already-installed screen's subtitle and primary label, by the version
// the uninstall entry names (compared byte for byte).
struct UpdateOffer {
    std::string subtitle;
    std::string primary_label;
    friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};
UpdateOffer update_offer(const std::optional<std::string>& installed_version);

std::string done_subtitle(Operation op, const InstallOptions& options);

// Where the bar heads: the whole way once the result is in, else the
// reported fraction held at 0.97 (also when it is not a number).
float bar_target(bool finished, float fraction);

// One frame of the bar: never backwards, at most 1.4 per second of frame time
// and 0.14 per frame, never beyond the target.
float next_shown_fraction(float shown, float target, float stable_dt);

std::string percent_text(float shown);  // "62 %"

// The working screen's read of the record, once per frame.
struct ProgressRead {
    std::string step_text;
    float fraction = 0;
    bool finished = false;  // a result is stored, or the record is poisoned
};
ProgressRead read_progress(const SharedProgress& record);

// The working screen's state step: reads the record and moves the bar;
// complete once the bar is full and the result is in (finish_working then
// gives the screen that follows).
struct WorkingStep {
    ProgressRead read;
    bool complete = false;
};
WorkingStep step_working(screen::Working& working, float stable_dt);

// Draws the screen that the state names and gives the action it recorded.
UiAction draw_screen(InstallerApp& app, tk::Area& area, const FrameLayout& layout, const FrameInput& input);

}  // namespace vornel
