// The toolkit's per-frame context: identities, fonts and text layout, the
// boolean animations, styles, the painter and the central panel.
//
// [SECTION] Identities, colours, styles
// [SECTION] Fonts: definitions, validation, the atlas at the sizes in use
// [SECTION] Animations
// [SECTION] Context and text layout
// [SECTION] Painter, Area, central panel

#include "ui/toolkit.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

namespace vornel::tk {

// [SECTION] Identities, colours, styles ---------------------------------------

const Align2 Align2::LEFT_TOP{Align::Min, Align::Min};
const Align2 Align2::LEFT_CENTER{Align::Min, Align::Center};
const Align2 Align2::LEFT_BOTTOM{Align::Min, Align::Max};
const Align2 Align2::CENTER_CENTER{Align::Center, Align::Center};
const Align2 Align2::RIGHT_TOP{Align::Max, Align::Min};
const Align2 Align2::RIGHT_CENTER{Align::Max, Align::Center};
const Align2 Align2::RIGHT_BOTTOM{Align::Max, Align::Max};

namespace {

// ImGui reads 0 as "no identity": never hand it out.
Id nonzero(ImGuiID value) { return Id(value == 0 ? 1 : value); }

// ImGui blends straight alpha; the callers give premultiplied colours.
ImU32 straight(Color32 c) {
    // A fully transparent colour returns here, which also keeps the lambda below from dividing by
    // zero.
    if (c.a == 0) return 0;
    const auto unmultiply = [&](std::uint8_t v) {
        // A component of 64 under alpha 128 becomes 64 * 255 / 128 = 127.5, rounded to 128. A
        // component larger than its alpha would pass 255 and spill into the next channel of the
        // packed value, hence the cap.
        return static_cast<unsigned>(std::min(255.0f, std::round(v * 255.0f / c.a)));
    };
    return IM_COL32(unmultiply(c.r), unmultiply(c.g), unmultiply(c.b), c.a);
}

// Going through the packed 8-bit form gives a cleared background the same rounding as a shape
// painted in that colour.
ImVec4 to_imvec4(Color32 c) {
    const ImU32 s = straight(c);
    return ImGui::ColorConvertU32ToFloat4(s);
}

}  // namespace

Id Id::with(std::string_view value) const {
    // The length goes in first, so that an empty value still gives a new identity.
    const std::size_t size = value.size();
    // The parent's value seeds the hash, so the same text under two parents gives two identities.
    const ImGuiID seed = ImHashData(&size, sizeof size, value_);
    return nonzero(ImHashData(value.data(), value.size(), seed));
}

// The changed seed keeps numbers apart from the length step of the text overload. Without it, on a
// 64-bit build, with(0) and with("") would hash the same eight zero bytes from the same seed and
// collide.
Id Id::with(std::uint64_t value) const { return nonzero(ImHashData(&value, sizeof value, value_ ^ 0x9e3779b9u)); }

Visuals Visuals::dark() { return {true, Color32::rgb(27, 27, 27), Color32::rgb(27, 27, 27)}; }
Visuals Visuals::light() { return {false, Color32::rgb(248, 248, 248), Color32::rgb(248, 248, 248)}; }

// Events are only looked at, not consumed, so asking twice in one frame gives the same answer.
bool InputState::key_pressed(Key key) const {
    return std::any_of(events.begin(), events.end(), [&](const Event& e) {
        const auto* press = std::get_if<KeyPressEvent>(&e);
        return press && press->key == key;
    });
}

// Moves the level linearly, so that a full trip from 0 to 1 takes `duration` seconds. From 0.5,
// with 0.016 s elapsed and a duration of 0.1 s, the step is 0.16 and the level becomes 0.66, or
// 0.34 when the target is false.
float next_animation_level(float level, bool target, double since_previous_use, float stable_dt, float duration) {
    // Written as a negation so that a NaN duration also jumps straight to the target; below this
    // line the division is by a positive number.
    if (!(duration > 0)) return target ? 1.0f : 0.0f;
    // An item that was not shown for ten seconds still advances by one frame step at most, and a
    // clock that goes backwards does not move it.
    const float elapsed = std::clamp(static_cast<float>(since_previous_use), 0.0f, std::max(stable_dt, 0.0f));
    const float step = elapsed / duration;
    return std::clamp(target ? level + step : level - step, 0.0f, 1.0f);
}

std::array<float, 4> App::clear_color(const Visuals& visuals) const {
    const ImVec4 c = to_imvec4(visuals.panel_fill);
    return {c.x, c.y, c.z, c.w};
}

// [SECTION] Fonts ---------------------------------------------------------------

FontData FontData::from_bytes(std::vector<std::uint8_t> bytes) {
    // The bytes sit behind a shared pointer to const, so copies of the definitions share one
    // buffer instead of duplicating the font. Index 0 is the first face.
    return {std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), 0};
}

// Empty `bytes` is the mark of the built-in font; usable_font and add_family both test for it.
FontData FontData::builtin() { return {}; }

FontDefinitions FontDefinitions::defaults() {
    FontDefinitions d;
    d.font_data.emplace("default", FontData::builtin());
    d.families[FontFamily::proportional()] = {"default"};
    d.families[FontFamily::monospace()] = {"default"};
    return d;
}

namespace {

// Latin with its extensions and combining accents, Greek, Cyrillic, general
// punctuation (the ellipsis, typographic quotes), currency signs and the
// replacement character that stands for ill-formed text from the system.
const ImWchar GLYPH_RANGES[] = {0x0020, 0x024F, 0x0300, 0x036F, 0x0370, 0x03FF, 0x0400, 0x04FF,
                                0x2000, 0x206F, 0x20A0, 0x20BF, 0x2122, 0x2122, 0xFFFD, 0xFFFD, 0};

// The caller must make sure that four bytes exist at `at`. Each byte is widened before its shift,
// because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The font engine trusts the table directory of what it is given; a file
// that is not a font, or a truncated one, must not reach it.
bool sfnt_directory_fits(const std::vector<std::uint8_t>& b, std::size_t start) {
    // The first test keeps the unsigned subtraction from wrapping when a collection gives a start
    // beyond the end. Twelve bytes are the fixed header, which the reads below rely on.
    if (start > b.size() || b.size() - start < 12) return false;
    const std::uint32_t tag = be32(b, start);
    if (tag != 0x00010000u && tag != 0x4F54544Fu /* OTTO */ && tag != 0x74727565u /* true */) return false;
    const std::size_t tables = be16(b, start + 4);
    // Dividing the space left avoids an overflowing product: a 100-byte file starting at 0 has
    // room for (100 - 12) / 16 = 5 records, so a header that announces 6 is refused.
    if (tables == 0 || (b.size() - start - 12) / 16 < tables) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = start + 12 + 16 * i;
        // Both values are 32-bit in the file; adding them in 64 bits keeps a huge offset plus a
        // length from wrapping to a small, acceptable sum. Offsets count from the start of the
        // file even inside a collection, so `start` is not added.
        const std::uint64_t offset = be32(b, record + 8), length = be32(b, record + 12);
        if (offset + length > b.size()) return false;
    }
    return true;
}

// Checks from cheap to costly: the face index, then the table directory, then a trial build. Data
// without bytes means the built-in font and passes at once.
bool usable_font(const FontData& data) {
    if (!data.bytes) return true;
    const auto& b = *data.bytes;
    std::size_t start = 0;
    if (b.size() >= 12 && be32(b, 0) == 0x74746366u /* ttcf */) {
        const std::uint32_t count = be32(b, 8);
        // The sign is tested before the cast, which would turn -1 into a huge index. The size test
        // covers the whole list of offsets, so the read below stays inside the file.
        if (data.index < 0 || static_cast<std::uint32_t>(data.index) >= count || b.size() < 16 + 4 * std::size_t(count))
            return false;
        // This offset comes from the file unchecked; sfnt_directory_fits compares it with the file
        // size before using it.
        start = be32(b, 12 + 4 * static_cast<std::size_t>(data.index));
    } else if (data.index != 0) {
        // A file that is not a collection holds a single face, so only index 0 makes sense.
        return false;
    }
    if (!sfnt_directory_fits(b, start)) return false;
    // Last word goes to the font engine itself, on a scratch atlas.
    ImFontAtlas scratch;
    ImFontConfig config;
    // Otherwise the scratch atlas would free a buffer that belongs to the shared vector.
    config.FontDataOwnedByAtlas = false;
    config.FontNo = data.index;
    // ImGui keeps the pointer to a glyph range and not a copy, so the array must outlive the
    // build. Printable ASCII is enough for a trial and keeps it short.
    static const ImWchar basic[] = {0x0020, 0x007E, 0};
    scratch.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(b.data()), static_cast<int>(b.size()), 13, &config, basic);
    return scratch.Build();
}

}  // namespace

// Fonts live in ImGui's atlas at fixed pixel sizes: each (family, size) in use
// is rasterised at its physical size. A size first asked for during a frame is
// added before the next one; the window does not show that frame.
class FontSystem {
public:
    // The atlas is borrowed: it belongs to the ImGui context, which has to outlive its use here.
    explicit FontSystem(ImFontAtlas* atlas) : atlas_(atlas) {}

    // Validates each font once, here, so that builds can skip the bad names cheaply. The sizes
    // already in `wanted_` stay and are rasterised from the new fonts at the next build; until
    // then lookups still return the old ones.
    void set_definitions(FontDefinitions definitions) {
        definitions_ = std::move(definitions);
        unusable_.clear();
        for (const auto& [name, data] : definitions_.font_data)
            if (!usable_font(data)) unusable_.insert(name);
        dirty_ = true;
    }

    ImFont* find(const FontFamily& family, float logical_size, float scale) {
        const Key key{family, quantize(logical_size)};
        // ImGui locks the atlas while a frame is being made, and rebuilding it then would pull the
        // fonts from under text already drawn.
        if (dirty_ && !atlas_->Locked) build(scale);
        if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        wanted_.insert(key);
        dirty_ = true;
        if (!atlas_->Locked) {
            build(scale);
            // Cannot throw, since build gives an entry to each key in `wanted_` and this key was
            // just inserted.
            return fonts_.at(key);
        }
        missed_in_frame_ = true;
        const auto same_family = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.first.family == family; });
        return same_family != fonts_.end() ? same_family->second : atlas_->Fonts[0];
    }

    bool needs_build() const { return dirty_; }
    // Reading the flag also resets it, so a miss is reported once.
    bool take_missed_in_frame() { return std::exchange(missed_in_frame_, false); }
    // Counts the builds, so that the renderer knows when to upload the atlas again.
    unsigned generation() const { return generation_; }
    // Keys hold logical sizes and stay valid; only the pixels change, and the new scale arrives
    // with the next build.
    void rescale() { dirty_ = true; }

    // Must run with the atlas unlocked. Clearing destroys all the ImFont objects, so the map is
    // emptied together with it and refilled from `wanted_`.
    void build(float scale) {
        atlas_->Clear();
        fonts_.clear();
        for (const Key& key : wanted_) fonts_[key] = add_family(key, scale);
        // Before any size has been asked for there is nothing to add, yet ImGui and the fallback
        // in find both need at least one font.
        if (atlas_->Fonts.empty()) add_builtin(13 * scale, false);
        if (!atlas_->Build()) {
            // Only fonts checked beforehand reach the atlas; should it still
            // refuse them, the built-in font stands in for every family.
            atlas_->Clear();
            fonts_.clear();
            for (const Key& key : wanted_) fonts_[key] = add_builtin(key.size_q / 16.0f * scale, false);
            if (atlas_->Fonts.empty()) add_builtin(13 * scale, false);
            atlas_->Build();
        }
        dirty_ = false;
        ++generation_;
    }

private:
    struct Key {
        FontFamily family;
        int size_q;  // sixteenths of a logical pixel
        friend auto operator<=>(const Key&, const Key&) = default;
    };

    // Rounding gives near-equal sizes one shared font: 14.03 * 16 = 224.48 becomes 224, the same
    // key as 14. The minimum of 1 keeps a zero or negative size from asking for an empty font.
    static int quantize(float size) { return std::max(1, static_cast<int>(std::lround(size * 16))); }

    // With `merge` set, the glyphs are added to the font created last, so one must already be in
    // the atlas.
    ImFont* add_builtin(float pixels, bool merge) {
        ImFontConfig config;
        config.SizePixels = pixels;
        config.MergeMode = merge;
        return atlas_->AddFontDefault(&config);
    }

    // The first usable name of the family creates the font and the later ones are merged into it,
    // filling in only the characters it still lacks. Names that are undefined or failed validation
    // are skipped.
    ImFont* add_family(const Key& key, float scale) {
        // Key 224 is 14 logical pixels, which at a scale of 1.5 gives 21 physical ones.
        const float pixels = key.size_q / 16.0f * scale;
        ImFont* font = nullptr;
        std::vector<std::string> names;
        if (const auto it = definitions_.families.find(key.family); it != definitions_.families.end()) names = it->second;
        for (const std::string& name : names) {
            const auto data = definitions_.font_data.find(name);
            if (data == definitions_.font_data.end() || unusable_.contains(name)) continue;
            const bool merge = font != nullptr;
            if (!data->second.bytes) {
                ImFont* added = add_builtin(pixels, merge);
                if (!merge) font = added;
                continue;
            }
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;  // the definitions keep the bytes
            config.FontNo = data->second.index;
            config.MergeMode = merge;
            config.OversampleH = 2;
            config.OversampleV = 1;
            const auto& bytes = *data->second.bytes;
            ImFont* added = atlas_->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()),
                                                         static_cast<int>(bytes.size()), pixels, &config, GLYPH_RANGES);
            if (!merge) font = added;
        }
        // A family that is unknown, or has no usable font, still gets the built-in one, so the
        // result is not null.
        return font ? font : add_builtin(pixels, false);
    }

    ImFontAtlas* atlas_;
    FontDefinitions definitions_ = FontDefinitions::defaults();
    std::set<std::string> unusable_;
    // Keys are added and not removed, so each size once asked for is rasterised again in each
    // build.
    std::set<Key> wanted_;
    std::map<Key, ImFont*> fonts_;
    bool dirty_ = true;
    bool missed_in_frame_ = false;
    unsigned generation_ = 0;
};

// [SECTION] Animations ----------------------------------------------------------

class AnimationStore {
public:
    // An identity seen for the first time starts at its target, so a new item appears settled
    // instead of animating in. A second call in the same frame sees no elapsed time and leaves the
    // level where it is.
    float animate(Id id, bool target, float duration, double now, float stable_dt, bool* moving) {
        const auto [it, first_use] = levels_.try_emplace(id, State{target ? 1.0f : 0.0f, now});
        if (!first_use) {
            it->second.level = next_animation_level(it->second.level, target, now - it->second.last_use, stable_dt, duration);
            it->second.last_use = now;
        }
        // The flag is only raised here, so one flag gathers all the animations of a frame;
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

// [SECTION] Context and text layout --------------------------------------------

namespace {

bool system_prefers_dark() {
    DWORD light = 0, size = sizeof light;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, LR"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // A value that is absent or unreadable counts as dark, the same as a stored 0.
    return status != ERROR_SUCCESS || light == 0;
}

}  // namespace

Context::Context(float pixels_per_point)
    : scale_(pixels_per_point), system_dark_(system_prefers_dark()), animations_(std::make_unique<AnimationStore>()) {
    imgui_ = ImGui::CreateContext();
    // GetIO and the other ImGui calls act on the current context, so this has to come first.
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of a run is kept for the next one
    io.LogFilename = nullptr;
    fonts_ = std::make_unique<FontSystem>(io.Fonts);
    // Building now means a font exists before the first frame or measurement.
    fonts_->build(scale_);
}

Context::~Context() {
    // The font system points into the atlas owned by the ImGui context, so it goes first; left to
    // the member destructors it would outlive that context.
    fonts_.reset();
    ImGui::DestroyContext(imgui_);
}

std::unique_ptr<Context> Context::create_headless(float pixels_per_point) {
    return std::unique_ptr<Context>(new Context(pixels_per_point));
}

void Context::begin_frame(double now, bool previous_frame_wanted_more) {
    // While frames run back to back the real interval is the step; after an
    // idle spell it says nothing about the next frame, so one display frame is.
    const float step = previous_frame_wanted_more ? static_cast<float>(std::max(0.0, now - input_.time)) : 1.0f / 60;
    // `input_.time` still holds the previous frame's moment until this call replaces it, so the
    // step has to be worked out beforehand.
    begin_frame_with_step(now, step);
}

// Resets what the last frame collected and applies the theme again, so a changed preference shows
// from the next frame. Events are left alone here; the headless path replaces them itself.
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
    // Has to follow the calls above, which overwrite the whole colour table.
    style.Colors[ImGuiCol_WindowBg] = to_imvec4(visuals.window_fill);
}

float Context::animate_bool(Id id, bool target, float duration) {
    return animations_->animate(id, target, duration, input_.time, input_.stable_dt, &animation_moving_);
}

void Context::set_fonts(FontDefinitions definitions) { fonts_->set_definitions(std::move(definitions)); }

void Context::set_theme_preference(ThemePreference preference) {
    theme_preference_ = preference;
    // Choosing System reads the setting afresh, so a change made in Windows since the last reading
    // is picked up.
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

ImFont* Context::font_for(const FontId& font) { return fonts_->find(font.family, font.size, scale_); }

// Call between frames, since it may rebuild the atlas. Returns true when the atlas differs from
// the one last reported, including after a build that find made on its own, and the caller then
// uploads the texture.
bool Context::prepare_fonts() {
    if (fonts_->needs_build()) fonts_->build(scale_);
    return std::exchange(uploaded_fonts_, fonts_->generation()) != fonts_->generation();
}

bool Context::take_missed_fonts() { return fonts_->take_missed_in_frame(); }

void Context::set_pixels_per_point(float scale) {
    scale_ = scale;
    fonts_->rescale();
}

FrameRecord Context::run_headless_frame(const HeadlessInput& in, const std::function<void(Context&)>& update) {
    // Several contexts can exist side by side, so the right one is selected for each frame.
    ImGui::SetCurrentContext(imgui_);
    prepare_fonts();
    begin_frame_with_step(input_.time + in.stable_dt, in.stable_dt);
    input_.events.clear();
    if (in.enter) input_.events.push_back(KeyPressEvent{Key::Enter});
    input_.close_requested = false;

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(in.size.x * scale_, in.size.y * scale_);
    io.DeltaTime = std::max(in.stable_dt, 1e-6f);  // ImGui needs time to pass
    // ImGui takes -FLT_MAX as "no mouse". Positions are physical pixels, like the display size.
    io.MousePos = in.pointer ? ImVec2(in.pointer->x * scale_, in.pointer->y * scale_) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = in.primary_down;

    FrameRecord record;
    recording_ = &record;
    // Cleared on every way out: no painter may record into a record that is gone.
    struct StopRecording {
        Context& ctx;
        ~StopRecording() { ctx.recording_ = nullptr; }
    } stop{*this};
    ImGui::NewFrame();
    update(*this);
    ImGui::Render();

    record.commands = commands_;
    record.cursor = cursor_;
    record.repaint_requested = repaint_requested_;
    record.animation_moving = animation_moving_;
    record.fonts_missed = take_missed_fonts();
    return record;
}

namespace {

// Measures in physical pixels and divides by `scale`; passing 1 keeps the result in pixels, as
// layout_truncated does. A `wrap` of 0 means no wrapping. The end is passed explicitly because a
// string_view need not be null-terminated.
Vec2 measure(ImFont* font, float pixels, float wrap, std::string_view text, float scale) {
    const ImVec2 s = font->CalcTextSizeA(pixels, FLT_MAX, wrap, text.data(), text.data() + text.size());
    return {s.x / scale, s.y / scale};
}

}  // namespace

Galley Context::layout_single_line(std::string_view text, const FontId& font, Color32 color) {
    Galley g;
    // The text is copied, so the galley does not depend on the caller's buffer. Its font pointer,
    // however, lasts only until the next font build.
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
    // ImGui reads a wrap width of 0 as "do not wrap", so a zero or negative width is raised to one
    // pixel.
    g.wrap_width_ = std::max(wrap_width * scale_, 1.0f);
    g.size_ = measure(g.font_, g.pixel_size_, g.wrap_width_, g.text_, scale_);
    return g;
}

// Keeps what fits of the first line and ends it with an ellipsis. Text with a line break is always
// cut, even when narrow: "one\ntwo" gives "one" plus the ellipsis.
Galley Context::layout_truncated(std::string_view text, const FontId& font, Color32 color, float max_width) {
    Galley g = layout_single_line(text, font, color);
    const std::size_t newline = g.text_.find('\n');
    if (g.size_.x <= max_width && newline == std::string::npos) return g;
    // Three dots replace the ellipsis character when the font has no glyph for it.
    const std::string ellipsis = g.font_->FindGlyphNoFallback(0x2026) ? "\u2026" : "...";
    const float glyph_scale = g.pixel_size_ / g.font_->FontSize;
    // The ellipsis is paid for first: 100 logical pixels at scale 2, less an ellipsis of 12, leave
    // 188 physical pixels. If the limit is negative no character fits and the result is the
    // ellipsis alone, which may be wider than `max_width`.
    const float limit = max_width * scale_ - measure(g.font_, g.pixel_size_, 0, ellipsis, 1).x;
    const char* const begin = g.text_.data();
    // Without a line break `newline` is npos, the largest size_t, so the minimum is the whole
    // text.
    const char* const end = begin + std::min(g.text_.size(), newline);
    const char* cut = begin;
    float width = 0;
    // Advances by whole UTF-8 characters, so the cut never splits one.
    while (cut < end) {
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, cut, end);
        if (length <= 0) break;
        const float advance = (c < 0x10000 ? g.font_->GetCharAdvance(static_cast<ImWchar>(c)) : g.font_->FallbackAdvanceX) * glyph_scale;
        if (width + advance > limit) break;
        width += advance;
        cut += length;
    }
    // `begin` and `cut` point into `g.text_`; the new string is complete before the assignment
    // replaces that buffer.
    g.text_ = std::string(begin, cut) + ellipsis;
    g.size_ = measure(g.font_, g.pixel_size_, 0, g.text_, scale_);
    return g;
}

// [SECTION] Painter, Area, central panel ---------------------------------------

std::size_t Painter::next_order() { return ctx_.recording_->painted++; }

void Painter::rect(const Rect& r, float rounding, Color32 fill, Stroke stroke) {
    const bool stroked = stroke.width > 0 && stroke.color.a > 0;
    // next_order dereferences the recording, so it may be called only under this test. Its counter
    // is shared by all kinds of shape, which keeps their painting order across the separate lists.
    if (ctx_.recording_ && (fill.a > 0 || stroked))
        ctx_.recording_->rects.push_back({next_order(), r, rounding, fill, stroke});
    const ImVec2 lo(r.min.x * scale_, r.min.y * scale_), hi(r.max.x * scale_, r.max.y * scale_);
    if (fill.a > 0) list_->AddRectFilled(lo, hi, straight(fill), rounding * scale_);
    if (stroked) {
        const float t = stroke.width * scale_;
        // A stroke is centred on its path, so moving the path in by half its width keeps it inside
        // the rectangle: 2 pixels on an edge at 10 run along 11 and cover 10 to 12. The corner
        // radius shrinks by the same half, so the outer corner keeps the requested one.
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
    // Points gather in the draw list's shared path, which PathStroke empties; leaving it unstroked
    // would join these points to the next shape.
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
    // Vertices from here on belong to this text, so the shift below leaves earlier shapes alone.
    const int first = list_->VtxBuffer.Size;
    list_->AddText(g.font_, g.pixel_size_, pos, straight(g.color_), g.text_.data(), g.text_.data() + g.text_.size(),
                   g.wrap_width_);
    // ImGui truncates a text's position to whole pixels; a label centred on a
    // button or a checkbox row goes where it was asked to, so its glyphs are
    // moved on by the part that was cut off.
    const auto cut_off = [](float v) { return v - static_cast<float>(static_cast<int>(v)); };
    // At x = 10.6 ImGui draws from 10 and the glyphs move on by 0.6. The cast truncates towards
    // zero as ImGui does, so -3.25 gives -0.25.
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
    // Text that is clipped away, or has only spaces, adds no vertices; its bounds are then an
    // empty rectangle at the requested corner instead of the FLT_MAX limits.
    const Rect bounds = first < list_->VtxBuffer.Size ? Rect{{lo.x / scale_, lo.y / scale_}, {hi.x / scale_, hi.y / scale_}}
                                                      : Rect{top_left, top_left};
    ctx_.recording_->texts.push_back(
        {next_order(), g.text_, g.font_id_, g.color_, top_left, g.size_, g.wrap_width_ / g.scale_, anchor_pos, anchor, bounds});
}

Rect Painter::text(Vec2 pos, Align2 anchor, std::string_view text, const FontId& font, Color32 color) {
    const Galley g = ctx_.layout_single_line(text, font, color);
    // With an anchor at 100 and a width of 40, the text starts at 100 for Min, 80 for Center and
    // 60 for Max.
    const auto place = [](float at, float size, Align align) {
        return align == Align::Min ? at : align == Align::Center ? at - size / 2 : at - size;
    };
    const Vec2 top_left{place(pos.x, g.size().x, anchor.x), place(pos.y, g.size().y, anchor.y)};
    paint_galley(top_left, g, pos, anchor);
    return {top_left, top_left + g.size()};
}

Response Area::interact(const Rect& rect, Id id) {
    const float s = ctx_.pixels_per_point();
    const ImRect bb(rect.min.x * s, rect.min.y * s, rect.max.x * s, rect.max.y * s);
    // ImGui lets go of a pressed item after a frame in which nothing marked
    // its identity alive (its own widgets do so when they make the identity):
    // without this a press held over more than one frame never clicks.
    ImGui::KeepAliveID(id.value());
    // ItemAdd registers the item that ButtonBehavior then works on, so it comes first. It refuses
    // an item that is clipped away, which then gets a default response.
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
    // Begin has read the three styles by now; popping them here keeps them from reaching windows
    // opened inside the body. The count must match the pushes above.
    ImGui::PopStyleVar(3);
    Area area(ctx, ImGui::GetWindowDrawList(), nonzero(ImGui::GetCurrentWindow()->ID));
    const float s = ctx.pixels_per_point();
    const Rect rect{{0, 0}, {viewport->Size.x / s, viewport->Size.y / s}};
    // ImGui's own background is switched off by the flags, so the fill is painted here, before the
    // body, and lies beneath all it draws.
    area.painter().rect(rect, 0, frame.fill.value_or(ctx.style().visuals.panel_fill));
    body(area, rect);
    // ImGui requires End after each Begin, whatever Begin returned.
    ImGui::End();
}

}  // namespace vornel::tk
