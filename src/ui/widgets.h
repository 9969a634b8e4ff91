#pragma once
// The installer's own two interactive widgets: a rounded button laid out
// from right to left along an x cursor, and a checkbox bound to a flag.
// Their colours fade with the hover (and tick) level over 0.12 s.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/toolkit/toolkit.h"

namespace vornel {

enum class ButtonStyle : std::uint8_t { Primary, Secondary, Ghost, Danger };

inline constexpr float HOVER_FADE_SECONDS = 0.12f;

// A faded colour component: rounded to the nearest integer, halves away from
// zero, then held to 0..255.
std::uint8_t fade_component(float value);

struct ButtonColors {
    tk::Color32 fill;
    std::optional<tk::Color32> stroke;  // 1 px, inside the rectangle
    tk::Color32 label;
    friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

// t is the hover level, 0 at rest and 1 fully hovered; pressed changes the
// fill alone.
ButtonColors button_colors(ButtonStyle style, float t, bool pressed);

// What a button's height decides: large from 32 px on, small below.
struct ButtonSizeClass {
    tk::FontId font;
    float added_width = 0;
    float rounding = 0;
};
ButtonSizeClass button_size_class(float height);

struct CheckboxColors {
    tk::Color32 fill;
    tk::Color32 stroke;
    tk::Color32 tick;
    friend bool operator==(const CheckboxColors&, const CheckboxColors&) = default;
};

// th is the hover level, tc the tick level.
CheckboxColors checkbox_colors(float th, float tc);

// On entry x is the button's right edge, on return its left edge.
tk::Response draw_button(tk::Area& area, float& x, float centre_y, ButtonStyle style, std::string_view label,
                         float height);

// (x, y) is the top-left corner of the checkbox row; a click inverts the flag.
void draw_checkbox(tk::Area& area, float x, float y, bool& flag, std::string_view label);

}  // namespace vornel
