#pragma once
// The window's typefaces from the Windows fonts folder and its dark style.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/palette.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

// Candidate files, searched in this order.
inline constexpr std::array<const wchar_t*, 3> INTER_BODY{L"Inter-Regular-slnt=0.ttf", L"Inter-Regular.ttf", L"Inter.ttf"};
inline constexpr std::array<const wchar_t*, 4> INTER_HEADING{L"Inter-SemiBold-slnt=0.ttf", L"Inter-SemiBold.ttf",
                                                             L"Inter-Bold-slnt=0.ttf", L"Inter-Bold.ttf"};
inline constexpr std::array<const wchar_t*, 2> FALLBACK_BODY{L"segoeui.ttf", L"SegUIVar.ttf"};
inline constexpr std::array<const wchar_t*, 2> FALLBACK_HEADING{L"seguisb.ttf", L"segoeuib.ttf"};

// "WINDIR" joined with "Fonts"; "C:\Windows" stands in when it is not set.
std::wstring fonts_folder();

// The bytes of the first file of the list that can be read from the fonts folder.
std::optional<std::vector<std::uint8_t>> load_system_font(std::span<const wchar_t* const> names);

// The toolkit's defaults with "ui-body" first in the proportional family and
// "ui-heading" first in the named family "heading"; Inter only as a pair.
tk::FontDefinitions build_font_definitions();

// Both stored styles get the dark visuals with the installer's two fills.
void tweak_styles(tk::Context& ctx);

}  // namespace vornel
