#pragma once
// The window toolkit: one native window with an OpenGL context, drawn in
// immediate mode through Dear ImGui. Every length here is in logical pixels;
// the toolkit multiplies by the window's display scale where it talks to
// ImGui, so ImGui works in physical pixels and text is rasterised at its
// physical size (sharp at 96 DPI and at 144 DPI alike).
//
// What it offers:
//   run_native(app name, WindowOptions, AppCreator)  the window and its event loop, on the
//       calling thread; returns when the window has closed, or a RunError (a French
//       description) when it cannot open. Frames are drawn only for input, a repaint
//       request, a running animation or a window command; an idle window sleeps in the
//       system's message wait. Back-to-back frames run at most 60 a second, unless the
//       frame before asked for an immediate repaint. A frame that paints exactly what
//       the window already shows is not rendered and presented again.
//   App                    update(Context&) once per frame; clear_color(Visuals).
//   Context                input(): InputState {events, close_requested, stable_dt, time};
//                          request_repaint() for another frame soon, at display pace;
//                          request_immediate_repaint() for the next one at once;
//                          repaint_handle(): a shared RepaintHandle whose request_repaint()
//                          any thread may call;
//                          send_viewport_command(Close | CancelClose | Screenshot);
//                          set_cursor_icon(PointingHand) for this frame;
//                          animate_bool(Id, target, duration) -> level in 0..1;
//                          set_fonts(FontDefinitions), set_theme_preference, style_of(Theme);
//                          layout_single_line / layout_wrapped (word boundaries) /
//                          layout_truncated (one row cut anywhere, ending with "…") -> Galley.
//   InputState             events in arrival order: KeyPressEvent{Enter} (auto-repeat not
//                          counted), ScreenshotEvent{shared ColorImage}; key_pressed(Key).
//   central_panel(ctx, PanelFrame, body)   the area covering the whole client area (no
//                          margin); body(Area&, Rect) with the panel's rectangle.
//   Area                   ctx(), painter(), id(), interact(Rect, Id) -> Response {hovered,
//                          clicked (released over it after a press on it, or activated from
//                          the keyboard: arrows move the focus, Space activates), pressed (a
//                          press began on it and is held)}. No focus ring is drawn.
//   Painter                rect(rect, rounding, fill, stroke) with the stroke inside the edge;
//                          line(points, closed, stroke) and line_segment centred on the path;
//                          circle_filled; galley(top_left, galley); text(pos, Align2, ...) for
//                          one row placed by an anchor. Later shapes cover earlier ones.
//   Galley                 laid-out text: size() in logical pixels, empty(); valid during the
//                          frame it was laid out in (fonts may be rebuilt between frames).
//   Id                     Id::with(text or number) derives a child identity.
//   FontDefinitions        font data by name and families (proportional, monospace, named) as
//                          ordered lists of names; a glyph missing from a family's first font
//                          comes from the next. defaults(): the built-in font "default".
//                          Font files that the font engine cannot read are skipped.
//   Context::create_headless, run_headless_frame   for tests: a context without a window that
//                          runs one real frame with a scripted pointer and Enter key and
//                          gives back a FrameRecord of everything the painter painted.
//
// Colours are 8-bit RGBA with premultiplied alpha, as the callers write them;
// the painter converts them to the straight alpha that the renderer blends.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <windows.h>

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace vornel::tk {

// --- Geometry and colour -------------------------------------------------------

struct Vec2 {
    float x = 0;
    float y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Rect {
    Vec2 min;
    Vec2 max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    friend bool operator==(Rect, Rect) = default;
};

// Premultiplied: r, g and b already include the opacity.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    static constexpr Color32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    friend bool operator==(Color32, Color32) = default;
};

struct Stroke {
    float width = 0;
    Color32 color;
};

enum class Align { Min, Center, Max };
struct Align2 {
    Align x = Align::Min;
    Align y = Align::Min;
    static const Align2 LEFT_TOP, LEFT_CENTER, LEFT_BOTTOM, CENTER_CENTER, RIGHT_TOP, RIGHT_CENTER, RIGHT_BOTTOM;
};

// --- Identities ----------------------------------------------------------------

// An identity of something drawn, derived from its area's identity and values.
class Id {
public:
    constexpr Id() = default;
    constexpr explicit Id(std::uint32_t value) : value_(value) {}
    Id with(std::string_view value) const;
    Id with(std::uint64_t value) const;
    std::uint32_t value() const { return value_; }
    friend auto operator<=>(Id, Id) = default;

private:
    std::uint32_t value_ = 0;
};

// --- Fonts ---------------------------------------------------------------------

// The bytes of one font file (TrueType or OpenType), or the toolkit's own
// built-in font when there are none.
struct FontData {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // empty: the built-in font
    int index = 0;                                           // face in a collection

    static FontData from_bytes(std::vector<std::uint8_t> bytes);
    static FontData builtin();
};

class FontFamily {
public:
    static FontFamily proportional() { return FontFamily("proportional"); }
    static FontFamily monospace() { return FontFamily("monospace"); }
    static FontFamily named(std::string_view name) { return FontFamily("name:" + std::string(name)); }
    friend auto operator<=>(const FontFamily&, const FontFamily&) = default;

private:
    explicit FontFamily(std::string key) : key_(std::move(key)) {}
    std::string key_;
};

struct FontId {
    float size = 14;  // logical pixels
    FontFamily family = FontFamily::proportional();
};

// A glyph missing from a family's first font is taken from the next one.
struct FontDefinitions {
    std::map<std::string, FontData> font_data;
    std::map<FontFamily, std::vector<std::string>> families;

    // The built-in font "default" as the proportional and the monospace family.
    static FontDefinitions defaults();
};

// --- Style ---------------------------------------------------------------------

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

// --- Input and commands --------------------------------------------------------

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
    HWND hwnd_ = nullptr;  // cleared when the window goes
    bool posted_ = false;  // a repaint message is on its way
};

// --- Text layout ---------------------------------------------------------------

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

// --- Headless frames (tests) ---------------------------------------------------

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

// --- The per-frame context -----------------------------------------------------

class FontSystem;
class AnimationStore;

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

    // A context without a window, for tests: fonts are rasterised on the CPU
    // only; text can be laid out at once, and frames run one by one.
    static std::unique_ptr<Context> create_headless(float pixels_per_point);

    // Runs one frame of a headless context: the scripted input, then `update`
    // as the window would call App::update, then the end of the frame. The
    // fonts the previous frame asked for are rasterised first, as the window
    // does between frames.
    FrameRecord run_headless_frame(const HeadlessInput& input, const std::function<void(Context&)>& update);

private:
    friend class Window;
    friend class Area;
    friend class Painter;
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

    InputState input_;
    float scale_ = 1;
    bool repaint_requested_ = false;
    bool immediate_repaint_ = false;
    bool animation_moving_ = false;
    std::vector<ViewportCommand> commands_;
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

// --- Painting and interaction --------------------------------------------------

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

// --- The window ----------------------------------------------------------------

class App {
public:
    virtual ~App() = default;
    virtual void update(Context& ctx) = 0;
    // Four normalised components the window is cleared with before each frame.
    virtual std::array<float, 4> clear_color(const Visuals& visuals) const;
};

struct CreationContext {
    Context& ctx;
};

using AppCreator = std::function<std::unique_ptr<App>(CreationContext&)>;

struct IconData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows from the top
};

struct WindowOptions {
    std::string title;
    Vec2 inner_size{800, 600};
    std::optional<Vec2> min_inner_size;
    bool resizable = true;
    bool maximize_button = true;
    std::optional<IconData> icon;
    // Always centred on the monitor under the pointer when it opens.
};

struct RunError {
    std::string description;  // French, fits inside a sentence
};

// Opens the window, calls `create` once before the first frame, runs the
// event loop on the calling thread until the window has closed, then
// destroys the application and the window and returns.
[[nodiscard]] std::optional<RunError> run_native(std::string_view app_name, const WindowOptions& options,
                                                 const AppCreator& create);

}  // namespace vornel::tk
