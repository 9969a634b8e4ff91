#pragma once
// The per-frame context: input, repaint requests, window commands, the
// boolean animations, styles, fonts and text layout.
//
// [SECTION] Style
// [SECTION] Input and commands
// [SECTION] Text layout
// [SECTION] The per-frame context

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <windows.h>

#include "ui/toolkit/fonts.h"
#include "ui/toolkit/geometry.h"

struct ImFont;
struct ImGuiContext;

namespace vornel::tk {

// [SECTION] Style ---------------------------------------------------------------

enum class Theme { Dark, Light };
enum class ThemePreference { Dark, Light, System };

struct Visuals {
    bool dark_mode = true;
    Color32 window_fill;  // fill of floating windows (popups, tooltips)
    Color32 panel_fill;   // default fill of the central panel

    static Visuals dark();
    static Visuals light();
};

struct Style {
    Visuals visuals;
};

// The animation rule on its own: one step of a level toward its target.
float next_animation_level(float level, bool target, double since_previous_use, float stable_dt, float duration);

// [SECTION] Input and commands --------------------------------------------------

// Pixels row by row from the top-left corner, 4 bytes each: red, green, blue, alpha.
struct ColorImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class Key { Enter };

struct KeyPressEvent {
    Key key;
};
struct ScreenshotEvent {
    std::shared_ptr<const ColorImage> image;
};
using Event = std::variant<KeyPressEvent, ScreenshotEvent>;

struct InputState {
    std::vector<Event> events;    // this frame's, in arrival order
    bool close_requested = false;  // close button, Alt+F4, the system, or a Close command
    float stable_dt = 1.0f / 60;  // the time step animations use
    double time = 0;              // seconds since the window opened

    bool key_pressed(Key key) const;
};

enum class ViewportCommand {
    Close,        // a close request, carried out once a following frame ends without a cancel
    CancelClose,  // sent in a frame whose input carries a close request: the window stays
    Screenshot,   // this frame's picture arrives as a ScreenshotEvent of a later frame
};

enum class CursorIcon { Default, PointingHand };

// Asks the window for another frame; may be called from any thread, at any
// time, also after the window has closed (it then does nothing).
class RepaintHandle {
public:
    void request_repaint();

private:
    friend class Window;
    std::mutex mutex_;
    HWND hwnd_ = nullptr;  // cleared when the window goes; the window owns it
    bool posted_ = false;  // a repaint message is on its way
};

// [SECTION] Text layout ---------------------------------------------------------

class Galley {
public:
    Vec2 size() const { return size_; }
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

private:
    friend class Context;
    friend class Painter;
    std::string text_;
    FontId font_id_;
    ImFont* font_ = nullptr;
    float pixel_size_ = 0;   // physical
    float wrap_width_ = 0;   // physical; 0 lays out one row per line
    float scale_ = 1;
    Color32 color_;
    Vec2 size_;  // logical
};

// [SECTION] The per-frame context -----------------------------------------------

class FontSystem;
class AnimationStore;
struct HeadlessInput;
struct FrameRecord;

class Context {
public:
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    const InputState& input() const { return input_; }
    float pixels_per_point() const { return scale_; }

    // Another frame soon, without input; frames that follow one another
    // this way run at display pace.
    void request_repaint() { repaint_requested_ = true; }
    // The next frame at once, not held to display pace: for runs that draw
    // frames for themselves rather than for someone watching (a capture).
    void request_immediate_repaint() { repaint_requested_ = immediate_repaint_ = true; }
    std::shared_ptr<RepaintHandle> repaint_handle() const { return repaint_handle_; }
    void send_viewport_command(ViewportCommand command) { commands_.push_back(command); }
    // Says that a modal call made during this frame (a system dialog) has
    // returned. Such a call takes the keyboard and the pointer while the key
    // or button that asked for it may still be down, and keeps its release:
    // whatever is held is let go before the next frame, whether or not the
    // window heard of the loss of focus.
    void modal_call_returned() { modal_call_returned_ = true; }
    void set_cursor_icon(CursorIcon icon) { cursor_ = icon; }

    // The level of a boolean animation: the target at once on first use, then
    // moving toward it by min(time since this identity's previous use, the
    // stable frame time) / duration, within 0..1. Frames follow while it moves.
    float animate_bool(Id id, bool target, float duration);

    void set_fonts(FontDefinitions definitions);
    void set_theme_preference(ThemePreference preference);
    Theme theme() const;
    Style& style_of(Theme theme) { return theme == Theme::Dark ? dark_style_ : light_style_; }
    const Style& style() const { return theme() == Theme::Dark ? dark_style_ : light_style_; }

    Galley layout_single_line(std::string_view text, const FontId& font, Color32 color);
    // Rows broken at word boundaries to fit `wrap_width`.
    Galley layout_wrapped(std::string_view text, const FontId& font, Color32 color, float wrap_width);
    // One row; a text wider than `max_width` is cut anywhere and ends with "…".
    Galley layout_truncated(std::string_view text, const FontId& font, Color32 color, float max_width);

private:
    friend class Window;
    friend class Area;
    friend class Painter;
    // Tests run contexts without a window (headless.h).
    friend std::unique_ptr<Context> create_headless_context(float pixels_per_point);
    friend FrameRecord run_headless_frame(Context& ctx, const HeadlessInput& input,
                                          const std::function<void(Context&)>& update);
    explicit Context(float pixels_per_point);
    ImFont* font_for(const FontId& font);
    void begin_frame(double now, bool previous_frame_wanted_more);
    void begin_frame_with_step(double now, float stable_dt);
    bool any_animation_moving() const { return animation_moving_; }
    // Between frames: rasterises what the last frames asked for; true when the
    // atlas changed since the previous call (the renderer uploads it again).
    bool prepare_fonts();
    // True when this frame's text asked for a size the atlas did not hold yet.
    bool take_missed_fonts();
    void set_pixels_per_point(float scale);
    // Every key and pointer button held as down goes up without a release,
    // and a press in progress is cancelled: once the window has lost the
    // keyboard, their releases may have gone to another window.
    void release_held_input();

    InputState input_;
    float scale_ = 1;
    bool repaint_requested_ = false;
    bool immediate_repaint_ = false;
    bool animation_moving_ = false;
    std::vector<ViewportCommand> commands_;
    bool modal_call_returned_ = false;
    CursorIcon cursor_ = CursorIcon::Default;
    std::shared_ptr<RepaintHandle> repaint_handle_ = std::make_shared<RepaintHandle>();
    ThemePreference theme_preference_ = ThemePreference::System;
    bool system_dark_ = true;
    Style dark_style_{Visuals::dark()};
    Style light_style_{Visuals::light()};
    std::unique_ptr<FontSystem> fonts_;
    std::unique_ptr<AnimationStore> animations_;
    unsigned uploaded_fonts_ = ~0u;
    ::ImGuiContext* imgui_ = nullptr;
    FrameRecord* recording_ = nullptr;  // only while a headless frame runs
};

}  // namespace vornel::tk
