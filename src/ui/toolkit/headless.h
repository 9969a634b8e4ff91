#pragma once
// For tests: a context without a window that runs one real frame with a
// scripted pointer and Enter key, and gives back a FrameRecord of everything
// the painter painted. The window itself never records.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/toolkit/context.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/geometry.h"

namespace vornel::tk {

// The input of one headless frame, as a test scripts it. A click is a frame
// with the button down followed by one with it up, over the same place.
struct HeadlessInput {
    Vec2 size{560, 380};          // the client area
    std::optional<Vec2> pointer;  // none: the pointer is outside the window
    bool primary_down = false;    // the primary button is held during this frame
    bool enter = false;           // an Enter press among this frame's events
    float stable_dt = 1.0f / 60;  // the frame's time step; the clock moves on by it
};

// What the painter painted in one frame; `order` counts every painted shape
// and text of the frame, so that the order across the lists shows.
struct PaintedText {
    std::size_t order = 0;
    std::string text;
    FontId font;
    Color32 color;
    Vec2 top_left;
    Vec2 size;
    float wrap_width = 0;  // 0: one row per line
    Vec2 anchor_pos;       // text(): the point and anchor given; galley(): top_left, LEFT_TOP
    Align2 anchor;
    Rect glyph_bounds;  // the extent of the glyph quads that reached the draw list
};
struct PaintedRect {
    std::size_t order = 0;
    Rect rect;
    float rounding = 0;
    Color32 fill;
    Stroke stroke;
};
struct PaintedLine {
    std::size_t order = 0;
    std::vector<Vec2> points;
    bool closed = false;
    Stroke stroke;
};
struct PaintedCircle {
    std::size_t order = 0;
    Vec2 center;
    float radius = 0;
    Color32 fill;
};

struct FrameRecord {
    std::vector<PaintedText> texts;
    std::vector<PaintedRect> rects;
    std::vector<PaintedLine> lines;
    std::vector<PaintedCircle> circles;
    std::vector<ViewportCommand> commands;
    CursorIcon cursor = CursorIcon::Default;
    bool repaint_requested = false;
    bool animation_moving = false;
    bool fonts_missed = false;  // a size first asked for in this frame: its text used a stand-in font
    std::size_t painted = 0;    // shapes and texts so far, the next one's order
};

// A context without a window: fonts are rasterised on the CPU only; text can
// be laid out at once, and frames run one by one.
std::unique_ptr<Context> create_headless_context(float pixels_per_point);

// Runs one frame of a headless context: the scripted input, then `update`
// as the window would call App::update, then the end of the frame. The
// fonts the previous frame asked for are rasterised first, as the window
// does between frames.
FrameRecord run_headless_frame(Context& ctx, const HeadlessInput& input, const std::function<void(Context&)>& update);

}  // namespace vornel::tk
