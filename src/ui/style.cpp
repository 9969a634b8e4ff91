/*
 * Puts together the font families and colours that the toolkit draws the window with.
 * build_font_definitions() gets its files through load_system_font(), which searches
 * fonts_folder(), and places them ahead of the toolkit's defaults, so text can still be drawn when
 * no file is found. tweak_styles() works separately on a context's stored styles.
 */
#include "ui/style.h"

#include <utility>

#include "common/system.h"
#include "common/winpath.h"

namespace vornel {

std::wstring fonts_folder() {
    const std::optional<std::wstring> windir = get_env(L"WINDIR");
    return join_path(windir ? *windir : L"C:\\Windows", L"Fonts");
}

std::optional<std::vector<std::uint8_t>> load_system_font(std::span<const wchar_t* const> names) {
    const std::wstring folder = fonts_folder();
    for (const wchar_t* name : names) {
        // Only readability decides; a file that cannot be read is skipped.
        if (auto bytes = read_file_bytes(join_path(folder, name))) return bytes;
    }
    return std::nullopt;
}

tk::FontDefinitions build_font_definitions() {
    tk::FontDefinitions fonts = tk::FontDefinitions::defaults();
    const tk::FontFamily proportional = tk::FontFamily::proportional();
    const std::vector<std::string> default_proportional =
        fonts.families.contains(proportional) ? fonts.families[proportional] : std::vector<std::string>{};

    auto body = load_system_font(INTER_BODY);
    auto heading = load_system_font(INTER_HEADING);
    // One missing Inter file discards the other as well: both variables are overwritten, and each
    // fallback may again be empty.
    if (!body || !heading) {
        body = load_system_font(FALLBACK_BODY);
        heading = load_system_font(FALLBACK_HEADING);
    }

    std::vector<std::string> new_proportional;
    if (body) {
        fonts.font_data["ui-body"] = tk::FontData::from_bytes(std::move(*body));
        new_proportional.push_back("ui-body");
    }
    new_proportional.insert(new_proportional.end(), default_proportional.begin(), default_proportional.end());
    fonts.families[proportional] = new_proportional;

    std::vector<std::string> heading_family;
    if (heading) {
        fonts.font_data["ui-heading"] = tk::FontData::from_bytes(std::move(*heading));
        heading_family.push_back("ui-heading");
    }
    // Built on the finished body list, so a glyph the heading file lacks comes from ui-body, then
    // from the defaults.
    heading_family.insert(heading_family.end(), new_proportional.begin(), new_proportional.end());
    fonts.families[tk::FontFamily::named("heading")] = heading_family;
    return fonts;
}

void tweak_styles(tk::Context& ctx) {
    for (const tk::Theme theme : {tk::Theme::Dark, tk::Theme::Light}) {
        tk::Style& style = ctx.style_of(theme);
        // Replaces the visuals as a whole, so the two fills have to be set after it.
        style.visuals = tk::Visuals::dark();
        style.visuals.window_fill = WINDOW_FILL;
        style.visuals.panel_fill = PANEL_FILL;
    }
}

}  // namespace vornel
