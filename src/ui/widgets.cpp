/*
 * Draws the two widgets in immediate mode: each call measures its label, derives a rectangle,
 * registers it for interaction, then paints with colours computed from the result. The toolkit's
 * animation for the widget's id turns hover or tick into a level from 0 to 1. Pure functions map
 * that level to colours, so the colour rules hold no state and need no drawing context. What
 * outlasts a call is the toolkit's animation, the caller's flag and the caller's x, which one
 * button hands on to the next.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "ui/glyphs.h"
#include "ui/palette.h"

namespace vornel {
namespace {

using tk::Color32;

Color32 opaque(float r, float g, float b) { return {fade_component(r), fade_component(g), fade_component(b), 255}; }

// Step two of a checkbox colour: from the hover colour toward white by the
// tick level.
Color32 toward_white(Color32 c0, float tc) {
    // Each component covers the share tc of its remaining distance to 255: 31 at tc 0.5 gives 31 +
    // 112 = 143, and at tc 1 the result is white whatever the hover level was.
    const auto lift = [tc](std::uint8_t c) { return fade_component(c + (255.0f - c) * tc); };
    return {lift(c0.r), lift(c0.g), lift(c0.b), 255};
}

std::uint8_t scale_component(std::uint8_t c, float tc) {
    const float scaled = std::floor(c * tc + 0.5f);
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

float clamp01(float level) { return std::clamp(level, 0.0f, 1.0f); }

}  // namespace

std::uint8_t fade_component(float value) {
    // NaN passes through the clamp unchanged, and converting it to an integer would be undefined
    // behaviour.
    if (std::isnan(value)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

// Each component runs linearly from its resting value at t 0 to its hovered value at t 1; a
// Secondary fill goes from 22, 22, 24 to 31, 31, 34. Primary and Ghost leave the stroke empty,
// which draw_button turns into a default Stroke.
ButtonColors button_colors(ButtonStyle style, float t, bool pressed) {
    ButtonColors colors;
    switch (style) {
    case ButtonStyle::Primary:
        colors.fill = pressed ? Color32{200, 200, 200, 255} : opaque(255 - 33 * t, 255 - 33 * t, 255 - 33 * t);
        colors.label = TICK;
        break;
    case ButtonStyle::Secondary:
        colors.fill = pressed ? PRESSED_GREY : opaque(22 + 9 * t, 22 + 9 * t, 24 + 10 * t);
        colors.stroke = opaque(64 + 32 * t, 64 + 32 * t, 70 + 26 * t);
        colors.label = TEXT_MAIN;
        break;
    case ButtonStyle::Ghost:
        // Colour and alpha grow together, so a Ghost button at rest has all four components at 0
        // and shows only its label; at t 0.5 the fill is 16, 16, 17 with alpha 128.
        colors.fill = pressed ? PRESSED_GREY
                              : Color32{fade_component(31 * t), fade_component(31 * t), fade_component(34 * t),
                                        fade_component(255 * t)};
        colors.label = opaque(148 + 89 * t, 148 + 89 * t, 155 + 84 * t);
        break;
    case ButtonStyle::Danger:
        colors.fill = pressed ? Color32{69, 22, 23, 77}
                              : Color32{fade_component(23 + 23 * t), fade_component(7 + 7 * t),
                                        fade_component(8 + 7 * t), fade_component(26 + 25 * t)};
        colors.stroke = Color32{160, 50, 54, 179};
        colors.label = opaque(240 + 15 * t, 120 + 30 * t, 124 + 28 * t);
        break;
    }
    return colors;
}

// The added width covers both sides together: the label is centred, so 32 leaves 16 px on each
// side and 24 leaves 12.
ButtonSizeClass button_size_class(float height) {
    if (height >= 32) return {{13, tk::FontFamily::named("heading")}, 32, 7};
    return {{12.5f, tk::FontFamily::proportional()}, 24, 6};
}

// Hover is applied first and the tick level second, so a fully ticked box no longer reacts visibly
// to hovering. The tick's alpha is scaled along with its colour, which makes it fade in from
// nothing.
CheckboxColors checkbox_colors(float th, float tc) {
    const Color32 fill0 = opaque(22 + 9 * th, 22 + 9 * th, 24 + 10 * th);
    const Color32 stroke0 = opaque(64 + 46 * th, 64 + 46 * th, 70 + 40 * th);
    return {toward_white(fill0, tc), toward_white(stroke0, tc),
            {scale_component(TICK.r, tc), scale_component(TICK.g, tc), scale_component(TICK.b, tc),
             scale_component(TICK.a, tc)}};
}

tk::Response draw_button(tk::Area& area, float& x, float centre_y, ButtonStyle style, std::string_view label,
                         float height) {
    const ButtonSizeClass size = button_size_class(height);
    // Laid out once for its width; painted in the colour known only after the
    // interaction, so the row is laid out again below.
    const float width = area.ctx().layout_single_line(label, size.font, {}).size().x + size.added_width;
    // Moving the cursor before painting makes x the left edge; no gap is included, so a caller
    // wanting space between buttons subtracts it itself.
    x -= width;
    const tk::Rect rect{{x, centre_y - height / 2}, {x + width, centre_y + height / 2}};

    // The label is part of the id, so two buttons with the same label in one area would share an
    // id and its hover fade.
    const tk::Id id = area.id().with("btn").with(label);
    const tk::Response response = area.interact(rect, id);
    if (response.hovered) area.ctx().set_cursor_icon(tk::CursorIcon::PointingHand);
    const float t = clamp01(area.ctx().animate_bool(id.with("hover"), response.hovered, HOVER_FADE_SECONDS));

    const ButtonColors colors = button_colors(style, t, response.pressed);
    area.painter().rect(rect, size.rounding, colors.fill,
                        colors.stroke ? tk::Stroke{1, *colors.stroke} : tk::Stroke{});
    const tk::Galley galley = area.ctx().layout_single_line(label, size.font, colors.label);
    // An empty label still gives a clickable button, as wide as the added width alone.
    if (!galley.empty()) area.painter().galley(rect.center() - galley.size() * 0.5f, galley);
    return response;
}

void draw_checkbox(tk::Area& area, float x, float y, bool& flag, std::string_view label) {
    const tk::FontId font{13.5f, tk::FontFamily::proportional()};
    const tk::Galley galley = area.ctx().layout_single_line(label, font, TEXT_MAIN);
    // The row is clickable as a whole: an 18 px box, a 10 px gap, the label and 6 px beyond it.
    const tk::Rect hit{{x, y}, {x + 28 + galley.size().x + 6, y + 22}};

    const tk::Id id = area.id().with(label);
    const tk::Response response = area.interact(hit, id);
    if (response.hovered) area.ctx().set_cursor_icon(tk::CursorIcon::PointingHand);
    if (response.clicked) flag = !flag;

    // Sampled after the flag changed, so the tick starts fading in the frame of the click.
    const float th = clamp01(area.ctx().animate_bool(id.with("hover"), response.hovered, HOVER_FADE_SECONDS));
    const float tc = clamp01(area.ctx().animate_bool(id.with("tick"), flag, HOVER_FADE_SECONDS));

    const CheckboxColors colors = checkbox_colors(th, tc);
    // The box spans y + 2 to y + 20, so its middle is y + 11, the line the label is centred on
    // below.
    area.painter().rect({{x, y + 2}, {x + 18, y + 20}}, 5, colors.fill, {1, colors.stroke});
    if (tc > 0.01f) check_glyph(area.painter(), {{x + 4, y + 6}, {x + 14, y + 16}}, colors.tick);
    if (!galley.empty()) area.painter().galley({x + 28, y + 11 - galley.size().y / 2}, galley);
}

}  // namespace vornel
