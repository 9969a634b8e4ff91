#pragma once
// Painting and interaction inside the central panel.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "ui/toolkit/context.h"
#include "ui/toolkit/geometry.h"

struct ImDrawList;

namespace vornel::tk {

// Shapes in the order they are asked for, each over the previous ones.
class Painter {
public:
    Painter(Context& ctx, ImDrawList* list) : ctx_(ctx), list_(list), scale_(ctx.pixels_per_point()) {}
    // A stroke lies wholly inside the rectangle, its outer edge on the edge.
    void rect(const Rect& rect, float rounding, Color32 fill, Stroke stroke = {});
    // Stroked centred on the path.
    void line(std::span<const Vec2> points, bool closed, Stroke stroke);
    void line_segment(Vec2 a, Vec2 b, Stroke stroke);
    void circle_filled(Vec2 center, float radius, Color32 fill);
    // An empty galley paints nothing.
    void galley(Vec2 top_left, const Galley& galley);
    // One row placed by `anchor` at `pos`; returns the rectangle it covers.
    Rect text(Vec2 pos, Align2 anchor, std::string_view text, const FontId& font, Color32 color);

private:
    void paint_galley(Vec2 top_left, const Galley& galley, Vec2 anchor_pos, Align2 anchor);
    std::size_t next_order();

    Context& ctx_;
    ImDrawList* list_;
    float scale_;
};

struct Response {
    bool hovered = false;
    bool clicked = false;  // released over it after a press on it, or activated from the keyboard
    bool pressed = false;  // a press began on it and is still held
};

class Area {
public:
    Context& ctx() { return ctx_; }
    Painter& painter() { return painter_; }
    Id id() const { return id_; }
    // The rectangle can be clicked and can take keyboard focus.
    Response interact(const Rect& rect, Id id);

private:
    friend void central_panel(Context&, const struct PanelFrame&, const std::function<void(Area&, Rect)>&);
    Area(Context& ctx, ImDrawList* list, Id id) : ctx_(ctx), painter_(ctx, list), id_(id) {}
    Context& ctx_;
    Painter painter_;
    Id id_;
};

// No margin, no corner radius, no stroke: the fill alone.
struct PanelFrame {
    std::optional<Color32> fill;  // none: the style's panel fill
};

// The area that covers the whole client area of the window.
void central_panel(Context& ctx, const PanelFrame& frame, const std::function<void(Area&, Rect)>& body);

}  // namespace vornel::tk
