#pragma once
// Every colour the window's own drawing uses by name, opaque unless said.

#include "ui/toolkit/geometry.h"

namespace vornel {

// Surfaces.
inline constexpr tk::Color32 PANEL_FILL = tk::Color32::rgb(15, 15, 16);
inline constexpr tk::Color32 WINDOW_FILL = tk::Color32::rgb(22, 22, 24);
inline constexpr tk::Color32 BOX_FILL = tk::Color32::rgb(22, 22, 24);
inline constexpr tk::Color32 BOX_BORDER = tk::Color32::rgb(35, 35, 38);
inline constexpr tk::Color32 FOOTER_BAND = tk::Color32::rgb(9, 9, 10);
inline constexpr tk::Color32 FOOTER_LINE = tk::Color32::rgb(35, 35, 38);
inline constexpr tk::Color32 LOGO_TILE_FILL = tk::Color32::rgb(9, 9, 10);
inline constexpr tk::Color32 LOGO_TILE_BORDER = tk::Color32::rgb(64, 64, 70);
inline constexpr tk::Color32 PROGRESS_TRACK = tk::Color32::rgb(31, 31, 34);

// Text and glyphs.
inline constexpr tk::Color32 TEXT_MAIN = tk::Color32::rgb(237, 237, 239);
inline constexpr tk::Color32 TEXT_DIM = tk::Color32::rgb(148, 148, 155);
inline constexpr tk::Color32 TEXT_FOOTER = tk::Color32::rgb(90, 90, 97);
inline constexpr tk::Color32 WHITE = tk::Color32::rgb(255, 255, 255);
inline constexpr tk::Color32 TICK = tk::Color32::rgb(10, 10, 11);  // on a white disc or box
inline constexpr tk::Color32 WARNING = tk::Color32::rgb(230, 200, 120);
inline constexpr tk::Color32 FAILURE = tk::Color32::rgb(229, 72, 77);
inline constexpr tk::Color32 FAILURE_BOX_FILL{18, 6, 6, 20};      // the failure colour at alpha 20
inline constexpr tk::Color32 FAILURE_BOX_BORDER{115, 36, 39, 128};  // and at alpha 128

// Buttons.
inline constexpr tk::Color32 PRESSED_GREY = tk::Color32::rgb(44, 44, 48);

}  // namespace vornel
