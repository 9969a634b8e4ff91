// The per-frame context: styles, input, the boolean animations, fonts and
// text layout.
//
// [SECTION] Styles, input, the animation rule
// [SECTION] Animations
// [SECTION] Context
// [SECTION] Text layout

#include "ui/toolkit/context.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "ui/toolkit/font_system.h"
#include "ui/toolkit/imgui_colors.h"

namespace vornel::tk {

// [SECTION] Styles, input, the animation rule ----------------------------------

Visuals Visuals::dark() { return {true, Color32::rgb(27, 27, 27), Color32::rgb(27, 27, 27)}; }
Visuals Visuals::light() { return {false, Color32::rgb(248, 248, 248), Color32::rgb(248, 248, 248)}; }

bool InputState::key_pressed(Key key) const {
    return std::any_of(events.begin(), events.end(), [&](const Event& e) {
        const auto* press = std::get_if<KeyPressEvent>(&e);
        return press && press->key == key;
    });
}

// With duration 0.2, a stable_dt of 1/60 and half a second since the last use, elapsed is cut to
// 1/60, so a level of 0.5 rises to about 0.583 instead of jumping to 1. The negated test also
// sends a NaN duration straight to the target.
float next_animation_level(float level, bool target, double since_previous_use, float stable_dt, float duration) {
    if (!(duration > 0)) return target ? 1.0f : 0.0f;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const float elapsed = std::clamp(static_cast<float>(since_previous_use), 0.0f, std::max(stable_dt, 0.0f));
    const float step = elapsed / duration;
    return std::clamp(target ? level + step : level - step, 0.0f, 1.0f);
}

// [SECTION] Animations ----------------------------------------------------------

class AnimationStore {
public:
    float animate(Id id, bool target, float duration, double now, float stable_dt, bool* moving) {
        const auto [it, first_use] = levels_.try_emplace(id, State{target ? 1.0f : 0.0f, now});
        if (!first_use) {
            // A second call for the same id within one frame finds last_use equal to now, so the
            // level does not advance twice.
            it->second.level = next_animation_level(it->second.level, target, now - it->second.last_use, stable_dt, duration);
            it->second.last_use = now;
        }
        // The flag is only ever raised here, because all animations of a frame share it;
        // begin_frame_with_step lowers it.
        if (it->second.level > 0 && it->second.level < 1) *moving = true;
        return it->second.level;
    }

private:
    struct State {
        float level;
        double last_use;
    };
    std::map<Id, State> levels_;
};

// [SECTION] Context -------------------------------------------------------------

namespace {

bool system_prefers_dark() {
    DWORD light = 0, size = sizeof light;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, LR"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // A missing or unreadable value counts as dark.
    return status != ERROR_SUCCESS || light == 0;
}

}  // namespace

Context::Context(float pixels_per_point)
    : scale_(pixels_per_point), system_dark_(system_prefers_dark()), animations_(std::make_unique<AnimationStore>()) {
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of a run is kept for the next one
    io.LogFilename = nullptr;
    fonts_ = std::make_unique<FontSystem>(io.Fonts);
    // Nothing has been asked for yet, so this build holds just the built-in font at 13 * scale.
    // That gives FontSystem::find a font to fall back on while the atlas is locked.
    fonts_->build(scale_);
}

Context::~Context() {
    // The atlas that FontSystem points into belongs to the ImGui context, so FontSystem goes
    // first.
    fonts_.reset();
    ImGui::DestroyContext(imgui_);
}
// The step has to be worked out before begin_frame_with_step overwrites input_.time, which still
// holds the previous frame's time. A clock that runs backwards gives a step of 0.
void Context::begin_frame(double now, bool previous_frame_wanted_more) {
    // While frames run back to back the real interval is the step; after an
    // idle spell it says nothing about the next frame, so one display frame is.
    const float step = previous_frame_wanted_more ? static_cast<float>(std::max(0.0, now - input_.time)) : 1.0f / 60;
    begin_frame_with_step(now, step);
}

void Context::begin_frame_with_step(double now, float stable_dt) {
    input_.stable_dt = stable_dt;
    input_.time = now;
    repaint_requested_ = false;
    immediate_repaint_ = false;
    animation_moving_ = false;
    commands_.clear();
    cursor_ = CursorIcon::Default;
    ImGuiStyle& style = ImGui::GetStyle();
    const Visuals& visuals = this->style().visuals;
    if (visuals.dark_mode) ImGui::StyleColorsDark(&style);
    else ImGui::StyleColorsLight(&style);
    // Must follow the StyleColors call, which rewrites the whole colour table.
    style.Colors[ImGuiCol_WindowBg] = to_imvec4(visuals.window_fill);
}

float Context::animate_bool(Id id, bool target, float duration) {
    return animations_->animate(id, target, duration, input_.time, input_.stable_dt, &animation_moving_);
}

void Context::set_fonts(FontDefinitions definitions) { fonts_->set_definitions(std::move(definitions)); }

void Context::set_theme_preference(ThemePreference preference) {
    theme_preference_ = preference;
    // theme() answers from this cached value and does not read the registry itself.
    if (preference == ThemePreference::System) system_dark_ = system_prefers_dark();
}

Theme Context::theme() const {
    switch (theme_preference_) {
    case ThemePreference::Dark: return Theme::Dark;
    case ThemePreference::Light: return Theme::Light;
    case ThemePreference::System: break;
    }
    return system_dark_ ? Theme::Dark : Theme::Light;
}

// The pointer lasts until the next atlas build, which clears the atlas and its fonts; a Galley
// holding it must not be used after that.
ImFont* Context::font_for(const FontId& font) { return fonts_->find(font.family, font.size, scale_); }

bool Context::prepare_fonts() {
    if (fonts_->needs_build()) fonts_->build(scale_);
    // Builds started by FontSystem::find count as well. uploaded_fonts_ starts at ~0u, so the
    // first call reports a change, and a second one without a build in between returns false.
    return std::exchange(uploaded_fonts_, fonts_->generation()) != fonts_->generation();
}

bool Context::take_missed_fonts() { return fonts_->take_missed_in_frame(); }

void Context::set_pixels_per_point(float scale) {
    scale_ = scale;
    // This only marks the atlas as outdated. The wanted sizes are kept in logical units, so the
    // next build rasterises the same set at the new scale.
    fonts_->rescale();
}

void Context::release_held_input() {
    ImGuiIO& io = ImGui::GetIO();
    io.ClearInputKeys();
    // The buttons as ClearInputKeys leaves the keys: up, with no release for
    // the next frame to see.
    for (int i = 0; i < IM_ARRAYSIZE(io.MouseDown); ++i) {
        io.MouseDown[i] = false;
        io.MouseDownDuration[i] = io.MouseDownDurationPrev[i] = -1.0f;
    }
    // The item a press made active would take the next release over it as
    // the end of a click; like a system button whose window loses the
    // capture, the press is cancelled.
    ImGui::ClearActiveID();
}

// [SECTION] Text layout ---------------------------------------------------------

namespace {

// Font size and wrap width are physical pixels, and the result is divided by scale; a scale of 1
// leaves it physical. A wrap of 0 breaks rows only at newlines.
Vec2 measure(ImFont* font, float pixels, float wrap, std::string_view text, float scale) {
    const ImVec2 s = font->CalcTextSizeA(pixels, FLT_MAX, wrap, text.data(), text.data() + text.size());
    return {s.x / scale, s.y / scale};
}

}  // namespace

Galley Context::layout_single_line(std::string_view text, const FontId& font, Color32 color) {
    Galley g;
    g.text_ = std::string(text);
    g.font_id_ = font;
    g.font_ = font_for(font);
    g.pixel_size_ = font.size * scale_;
    g.scale_ = scale_;
    g.color_ = color;
    g.size_ = measure(g.font_, g.pixel_size_, 0, g.text_, scale_);
    return g;
}

Galley Context::layout_wrapped(std::string_view text, const FontId& font, Color32 color, float wrap_width) {
    Galley g = layout_single_line(text, font, color);
    // The floor of 1 matters because a width of 0 would turn wrapping off.
    g.wrap_width_ = std::max(wrap_width * scale_, 1.0f);
    g.size_ = measure(g.font_, g.pixel_size_, g.wrap_width_, g.text_, scale_);
    return g;
}

Galley Context::layout_truncated(std::string_view text, const FontId& font, Color32 color, float max_width) {
    Galley g = layout_single_line(text, font, color);
    const std::size_t newline = g.text_.find('\n');
    if (g.size_.x <= max_width && newline == std::string::npos) return g;
    const std::string ellipsis = g.font_->FindGlyphNoFallback(0x2026) ? "\u2026" : "...";
    // While the atlas is locked, find may return a font of another size. If 24 pixels are wanted
    // and the font was rasterised at 16, the factor is 1.5 and an advance of 8 counts as 12.
    const float glyph_scale = g.pixel_size_ / g.font_->FontSize;
    // For a max_width of 100 at scale 1.5 and an ellipsis 12 pixels wide, 138 pixels remain for
    // text. A negative limit stops the loop at the first character, leaving the ellipsis alone,
    // which may then be wider than max_width.
    const float limit = max_width * scale_ - measure(g.font_, g.pixel_size_, 0, ellipsis, 1).x;
    const char* const begin = g.text_.data();
    // Without a newline, npos is larger than any size, so the whole text is considered.
    const char* const end = begin + std::min(g.text_.size(), newline);
    const char* cut = begin;
    float width = 0;
    while (cut < end) {
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, cut, end);
        if (length <= 0) break;
        // ImWchar may be 16 bits wide, and a larger code point cast to it would pick an unrelated
        // glyph, so those use the fallback advance.
        const float advance = (c < 0x10000 ? g.font_->GetCharAdvance(static_cast<ImWchar>(c)) : g.font_->FallbackAdvanceX) * glyph_scale;
        if (width + advance > limit) break;
        width += advance;
        cut += length;
    }
    // begin and cut point into g.text_ itself, so the kept part is copied out before the
    // assignment replaces it. cut moves by whole UTF-8 sequences and does not split a character.
    g.text_ = std::string(begin, cut) + ellipsis;
    g.size_ = measure(g.font_, g.pixel_size_, 0, g.text_, scale_);
    return g;
}

}  // namespace vornel::tk
