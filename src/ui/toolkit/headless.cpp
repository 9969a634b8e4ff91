// Frames without a window, for tests: the same frame as the window runs, with
// a scripted input, and a record of what the painter painted.

#include "ui/toolkit/headless.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace vornel::tk {

std::unique_ptr<Context> create_headless_context(float pixels_per_point) {
    return std::unique_ptr<Context>(new Context(pixels_per_point));
}

FrameRecord run_headless_frame(Context& ctx, const HeadlessInput& in, const std::function<void(Context&)>& update) {
    ImGui::SetCurrentContext(ctx.imgui_);
    ctx.prepare_fonts();
    ctx.begin_frame_with_step(ctx.input_.time + in.stable_dt, in.stable_dt);
    ctx.input_.events.clear();
    if (in.enter) ctx.input_.events.push_back(KeyPressEvent{Key::Enter});
    ctx.input_.close_requested = false;

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(in.size.x * ctx.scale_, in.size.y * ctx.scale_);
    io.DeltaTime = std::max(in.stable_dt, 1e-6f);  // ImGui needs time to pass
    io.MousePos = in.pointer ? ImVec2(in.pointer->x * ctx.scale_, in.pointer->y * ctx.scale_) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = in.primary_down;

    FrameRecord record;
    ctx.recording_ = &record;
    // Cleared on every way out: no painter may record into a record that is gone.
    struct StopRecording {
        FrameRecord*& slot;
        ~StopRecording() { slot = nullptr; }
    } stop{ctx.recording_};
    ImGui::NewFrame();
    update(ctx);
    ImGui::Render();

    record.commands = ctx.commands_;
    record.cursor = ctx.cursor_;
    record.repaint_requested = ctx.repaint_requested_;
    record.animation_moving = ctx.animation_moving_;
    record.fonts_missed = ctx.take_missed_fonts();
    return record;
}

}  // namespace vornel::tk
