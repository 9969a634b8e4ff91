#pragma once
// Font data and families as the application describes them; the context
// rasterises them at the sizes in use (font_system.h).

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel::tk {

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

}  // namespace vornel::tk
