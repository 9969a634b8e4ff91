#pragma once
// Inside the toolkit only. Fonts live in ImGui's atlas at fixed pixel sizes:
// each (family, size) in use is rasterised at its physical size. A size first
// asked for during a frame is added before the next one; the window does not
// show that frame.

#include <compare>
#include <map>
#include <set>
#include <string>

#include "ui/toolkit/fonts.h"

struct ImFont;
struct ImFontAtlas;

namespace vornel::tk {

class FontSystem {
public:
    explicit FontSystem(ImFontAtlas* atlas) : atlas_(atlas) {}

    void set_definitions(FontDefinitions definitions);
    ImFont* find(const FontFamily& family, float logical_size, float scale);

    bool needs_build() const { return dirty_; }
    bool take_missed_in_frame();
    // Counts the builds, so that the renderer knows when to upload the atlas again.
    unsigned generation() const { return generation_; }
    void rescale() { dirty_ = true; }

    void build(float scale);

private:
    struct Key {
        FontFamily family;
        int size_q;  // sixteenths of a logical pixel
        friend auto operator<=>(const Key&, const Key&) = default;
    };

    static int quantize(float size);
    ImFont* add_builtin(float pixels, bool merge);
    ImFont* add_family(const Key& key, float scale);

    ImFontAtlas* atlas_;
    FontDefinitions definitions_ = FontDefinitions::defaults();
    std::set<std::string> unusable_;
    std::set<Key> wanted_;
    std::map<Key, ImFont*> fonts_;
    bool dirty_ = true;
    bool missed_in_frame_ = false;
    unsigned generation_ = 0;
};

}  // namespace vornel::tk
