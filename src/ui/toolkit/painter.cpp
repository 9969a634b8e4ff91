// Painting on the frame's draw list (recorded as well while a headless frame
// runs), the clickable areas, and the central panel.
//
// [SECTION] Painter
// [SECTION] Area, central panel

#include "ui/toolkit/painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "ui/toolkit/headless.h"
#include "ui/toolkit/imgui_colors.h"

namespace vornel::tk {

// [SECTION] Painter -------------------------------------------------------------

std::size_t Painter::next_order() { return ctx_.recording_->painted++; }

void Painter::rect(const Rect& r, float rounding, Color32 fill, Stroke stroke) {
    const bool stroked = stroke.width > 0 && stroke.color.a > 0;
    if (ctx_.recording_ && (fill.a > 0 || stroked))
        ctx_.recording_->rects.push_back({next_order(), r, rounding, fill, stroke});
    const ImVec2 lo(r.min.x * scale_, r.min.y * scale_), hi(r.max.x * scale_, r.max.y * scale_);
    if (fill.a > 0) list_->AddRectFilled(lo, hi, straight(fill), rounding * scale_);
    if (stroked) {
        const float t = stroke.width * scale_;
        const ImVec2 inset(t / 2, t / 2);
        list_->PathRect(ImVec2(lo.x + inset.x, lo.y + inset.y), ImVec2(hi.x - inset.x, hi.y - inset.y),
                        std::max(0.0f, rounding * scale_ - t / 2));
        list_->PathStroke(straight(stroke.color), ImDrawFlags_Closed, t);
    }
}

void Painter::line(std::span<const Vec2> points, bool closed, Stroke stroke) {
    if (points.size() < 2 || !(stroke.width > 0) || stroke.color.a == 0) return;
    if (ctx_.recording_)
        ctx_.recording_->lines.push_back({next_order(), std::vector<Vec2>(points.begin(), points.end()), closed, stroke});
    for (const Vec2& p : points) list_->PathLineTo(ImVec2(p.x * scale_, p.y * scale_));
    list_->PathStroke(straight(stroke.color), closed ? ImDrawFlags_Closed : 0, stroke.width * scale_);
}

void Painter::line_segment(Vec2 a, Vec2 b, Stroke stroke) {
    // Not ImDrawList::AddLine: it moves the ends by half a pixel.
    const Vec2 points[] = {a, b};
    line(points, false, stroke);
}

void Painter::circle_filled(Vec2 center, float radius, Color32 fill) {
    if (fill.a == 0 || !(radius > 0)) return;
    if (ctx_.recording_) ctx_.recording_->circles.push_back({next_order(), center, radius, fill});
    list_->AddCircleFilled(ImVec2(center.x * scale_, center.y * scale_), radius * scale_, straight(fill));
}

void Painter::galley(Vec2 top_left, const Galley& g) { paint_galley(top_left, g, top_left, Align2::LEFT_TOP); }

void Painter::paint_galley(Vec2 top_left, const Galley& g, Vec2 anchor_pos, Align2 anchor) {
    if (g.empty() || g.color_.a == 0) return;
    const ImVec2 pos(top_left.x * scale_, top_left.y * scale_);
    const int first = list_->VtxBuffer.Size;
    list_->AddText(g.font_, g.pixel_size_, pos, straight(g.color_), g.text_.data(), g.text_.data() + g.text_.size(),
                   g.wrap_width_);
    // ImGui truncates a text's position to whole pixels; a label centred on a
    // button or a checkbox row goes where it was asked to, so its glyphs are
    // moved on by the part that was cut off.
    const auto cut_off = [](float v) { return v - static_cast<float>(static_cast<int>(v)); };
    const ImVec2 cut(cut_off(pos.x), cut_off(pos.y));
    ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    for (int i = first; i < list_->VtxBuffer.Size; ++i) {
        ImVec2& v = list_->VtxBuffer[i].pos;
        v.x += cut.x;
        v.y += cut.y;
        lo = ImMin(lo, v);
        hi = ImMax(hi, v);
    }
    if (!ctx_.recording_) return;
    const Rect bounds = first < list_->VtxBuffer.Size ? Rect{{lo.x / scale_, lo.y / scale_}, {hi.x / scale_, hi.y / scale_}}
                                                      : Rect{top_left, top_left};
    ctx_.recording_->texts.push_back(
        {next_order(), g.text_, g.font_id_, g.color_, top_left, g.size_, g.wrap_width_ / g.scale_, anchor_pos, anchor, bounds});
}

Rect Painter::text(Vec2 pos, Align2 anchor, std::string_view text, const FontId& font, Color32 color) {
    const Galley g = ctx_.layout_single_line(text, font, color);
    const auto place = [](float at, float size, Align align) {
        return align == Align::Min ? at : align == Align::Center ? at - size / 2 : at - size;
    };
    const Vec2 top_left{place(pos.x, g.size().x, anchor.x), place(pos.y, g.size().y, anchor.y)};
    paint_galley(top_left, g, pos, anchor);
    return {top_left, top_left + g.size()};
}

// [SECTION] Area, central panel -------------------------------------------------

Response Area::interact(const Rect& rect, Id id) {
    const float s = ctx_.pixels_per_point();
    const ImRect bb(rect.min.x * s, rect.min.y * s, rect.max.x * s, rect.max.y * s);
    // ImGui lets go of a pressed item after a frame in which nothing marked
    // its identity alive (its own widgets do so when they make the identity):
    // without this a press held over more than one frame never clicks.
    ImGui::KeepAliveID(id.value());
    if (!ImGui::ItemAdd(bb, id.value())) return {};
    Response response;
    response.clicked = ImGui::ButtonBehavior(bb, id.value(), &response.hovered, &response.pressed);
    return response;
}

void central_panel(Context& ctx, const PanelFrame& frame, const std::function<void(Area&, Rect)>& body) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNavFocus |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##central_panel", nullptr, flags);
    ImGui::PopStyleVar(3);
    Area area(ctx, ImGui::GetWindowDrawList(), nonzero(ImGui::GetCurrentWindow()->ID));
    const float s = ctx.pixels_per_point();
    const Rect rect{{0, 0}, {viewport->Size.x / s, viewport->Size.y / s}};
    area.painter().rect(rect, 0, frame.fill.value_or(ctx.style().visuals.panel_fill));
    body(area, rect);
    ImGui::End();
}

}  // namespace vornel::tk
