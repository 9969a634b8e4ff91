#pragma once
// The window's typefaces from the Windows fonts folder, its dark style, and
// the application object that the toolkit drives.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/app_state.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

// Candidate files, searched in this order.
inline constexpr std::array<const wchar_t*, 3> INTER_BODY{L"Inter-Regular-slnt=0.ttf", L"Inter-Regular.ttf", L"Inter.ttf"};
inline constexpr std::array<const wchar_t*, 4> INTER_HEADING{L"Inter-SemiBold-slnt=0.ttf", L"Inter-SemiBold.ttf",
                                                             L"Inter-Bold-slnt=0.ttf", L"Inter-Bold.ttf"};
inline constexpr std::array<const wchar_t*, 2> FALLBACK_BODY{L"segoeui.ttf", L"SegUIVar.ttf"};
inline constexpr std::array<const wchar_t*, 2> FALLBACK_HEADING{L"seguisb.ttf", L"segoeuib.ttf"};

inline constexpr tk::Color32 PANEL_FILL = tk::Color32::rgb(15, 15, 16);
inline constexpr tk::Color32 WINDOW_FILL = tk::Color32::rgb(22, 22, 24);

// "WINDIR" joined with "Fonts"; "C:\Windows" stands in when it is not set.
std::wstring fonts_folder();

// The bytes of the first file of the list that can be read from the fonts folder.
std::optional<std::vector<std::uint8_t>> load_system_font(std::span<const wchar_t* const> names);

// The toolkit's defaults with "ui-body" first in the proportional family and
// "ui-heading" first in the named family "heading"; Inter only as a pair.
tk::FontDefinitions build_font_definitions();

// Both stored styles get the dark visuals with the installer's two fills.
void tweak_styles(tk::Context& ctx);

std::array<float, 4> app_clear_color(const tk::Visuals& visuals);

// The application-creation callback: fonts, theme and styles, then the
// object that owns the window state.
std::unique_ptr<tk::App> create_app(InstallerApp app, tk::CreationContext& creation);

}  // namespace vornel
