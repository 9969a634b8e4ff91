// Font definitions, the check that a font file can be handed to the font
// engine, and the atlas that holds each family at the sizes in use.
//
// [SECTION] Definitions
// [SECTION] Validation
// [SECTION] The atlas at the sizes in use

#include "ui/toolkit/font_system.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vornel::tk {

// [SECTION] Definitions ---------------------------------------------------------

FontData FontData::from_bytes(std::vector<std::uint8_t> bytes) {
    return {std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), 0};
}

FontData FontData::builtin() { return {}; }

FontDefinitions FontDefinitions::defaults() {
    FontDefinitions d;
    d.font_data.emplace("default", FontData::builtin());
    d.families[FontFamily::proportional()] = {"default"};
    d.families[FontFamily::monospace()] = {"default"};
    return d;
}

// [SECTION] Validation ----------------------------------------------------------

namespace {

// Latin with its extensions and combining accents, Greek, Cyrillic, general
// punctuation (the ellipsis, typographic quotes), currency signs and the
// replacement character that stands for ill-formed text from the system.
const ImWchar GLYPH_RANGES[] = {0x0020, 0x024F, 0x0300, 0x036F, 0x0370, 0x03FF, 0x0400, 0x04FF,
                                0x2000, 0x206F, 0x20A0, 0x20BF, 0x2122, 0x2122, 0xFFFD, 0xFFFD, 0};

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The font engine trusts the table directory of what it is given; a file
// that is not a font, or a truncated one, must not reach it.
bool sfnt_directory_fits(const std::vector<std::uint8_t>& b, std::size_t start) {
    if (start > b.size() || b.size() - start < 12) return false;
    const std::uint32_t tag = be32(b, start);
    if (tag != 0x00010000u && tag != 0x4F54544Fu /* OTTO */ && tag != 0x74727565u /* true */) return false;
    const std::size_t tables = be16(b, start + 4);
    if (tables == 0 || (b.size() - start - 12) / 16 < tables) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = start + 12 + 16 * i;
        const std::uint64_t offset = be32(b, record + 8), length = be32(b, record + 12);
        if (offset + length > b.size()) return false;
    }
    return true;
}

bool usable_font(const FontData& data) {
    if (!data.bytes) return true;
    const auto& b = *data.bytes;
    std::size_t start = 0;
    if (b.size() >= 12 && be32(b, 0) == 0x74746366u /* ttcf */) {
        const std::uint32_t count = be32(b, 8);
        if (data.index < 0 || static_cast<std::uint32_t>(data.index) >= count || b.size() < 16 + 4 * std::size_t(count))
            return false;
        start = be32(b, 12 + 4 * static_cast<std::size_t>(data.index));
    } else if (data.index != 0) {
        return false;
    }
    if (!sfnt_directory_fits(b, start)) return false;
    // Last word goes to the font engine itself, on a scratch atlas.
    ImFontAtlas scratch;
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.FontNo = data.index;
    static const ImWchar basic[] = {0x0020, 0x007E, 0};
    scratch.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(b.data()), static_cast<int>(b.size()), 13, &config, basic);
    return scratch.Build();
}

}  // namespace

// [SECTION] The atlas at the sizes in use ---------------------------------------

void FontSystem::set_definitions(FontDefinitions definitions) {
    definitions_ = std::move(definitions);
    unusable_.clear();
    for (const auto& [name, data] : definitions_.font_data)
        if (!usable_font(data)) unusable_.insert(name);
    dirty_ = true;
}

ImFont* FontSystem::find(const FontFamily& family, float logical_size, float scale) {
    const Key key{family, quantize(logical_size)};
    if (dirty_ && !atlas_->Locked) build(scale);
    if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    wanted_.insert(key);
    dirty_ = true;
    if (!atlas_->Locked) {
        build(scale);
        return fonts_.at(key);
    }
    missed_in_frame_ = true;
    const auto same_family = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.first.family == family; });
    return same_family != fonts_.end() ? same_family->second : atlas_->Fonts[0];
}

bool FontSystem::take_missed_in_frame() { return std::exchange(missed_in_frame_, false); }

void FontSystem::build(float scale) {
    atlas_->Clear();
    fonts_.clear();
    for (const Key& key : wanted_) fonts_[key] = add_family(key, scale);
    if (atlas_->Fonts.empty()) add_builtin(13 * scale, false);
    if (!atlas_->Build()) {
        // Only fonts checked beforehand reach the atlas; should it still
        // refuse them, the built-in font stands in for every family.
        atlas_->Clear();
        fonts_.clear();
        for (const Key& key : wanted_) fonts_[key] = add_builtin(key.size_q / 16.0f * scale, false);
        if (atlas_->Fonts.empty()) add_builtin(13 * scale, false);
        atlas_->Build();
    }
    dirty_ = false;
    ++generation_;
}

int FontSystem::quantize(float size) { return std::max(1, static_cast<int>(std::lround(size * 16))); }

ImFont* FontSystem::add_builtin(float pixels, bool merge) {
    ImFontConfig config;
    config.SizePixels = pixels;
    config.MergeMode = merge;
    return atlas_->AddFontDefault(&config);
}

ImFont* FontSystem::add_family(const Key& key, float scale) {
    const float pixels = key.size_q / 16.0f * scale;
    ImFont* font = nullptr;
    std::vector<std::string> names;
    if (const auto it = definitions_.families.find(key.family); it != definitions_.families.end()) names = it->second;
    for (const std::string& name : names) {
        const auto data = definitions_.font_data.find(name);
        if (data == definitions_.font_data.end() || unusable_.contains(name)) continue;
        const bool merge = font != nullptr;
        if (!data->second.bytes) {
            ImFont* added = add_builtin(pixels, merge);
            if (!merge) font = added;
            continue;
        }
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the definitions keep the bytes
        config.FontNo = data->second.index;
        config.MergeMode = merge;
        config.OversampleH = 2;
        config.OversampleV = 1;
        const auto& bytes = *data->second.bytes;
        ImFont* added = atlas_->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()),
                                                     static_cast<int>(bytes.size()), pixels, &config, GLYPH_RANGES);
        if (!merge) font = added;
    }
    return font ? font : add_builtin(pixels, false);
}

}  // namespace vornel::tk
