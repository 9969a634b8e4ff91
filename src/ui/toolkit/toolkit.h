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
//                          modal_call_returned() after a modal call made in the frame (a
//                          system dialog), which may have kept the release of a key;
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
//                          When the window loses the keyboard (focus lost, deactivated, a
//                          modal call returned), every key and pointer button held is let go
//                          and a press in progress is cancelled, not clicked; the repeats of a
//                          key still down then, or pressed elsewhere, are neither a press nor
//                          a held key.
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
//
// Its files: geometry.h (points, rectangles, colours, identities), fonts.h,
// context.h (the per-frame context, input, styles, text layout), painter.h
// (painter, areas, the central panel), window.h (the application interface and
// run_native). Tests run frames without a window through headless.h, which
// the program itself never includes.
//
// Colours are 8-bit RGBA with premultiplied alpha, as the callers write them;
// the painter converts them to the straight alpha that the renderer blends.

#include "ui/toolkit/context.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/painter.h"
#include "ui/toolkit/window.h"
