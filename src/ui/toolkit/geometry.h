#pragma once
// The toolkit's plain values: points, rectangles, colours, strokes, anchors
// and the identities of what is drawn. Every length is in logical pixels.

#include <compare>
#include <cstdint>
#include <string_view>

namespace vornel::tk {

// [SECTION] Geometry and colour -------------------------------------------------

struct Vec2 {
    float x = 0;
    float y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Rect {
    Vec2 min;
    Vec2 max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    friend bool operator==(Rect, Rect) = default;
};

// Premultiplied: r, g and b already include the opacity.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    static constexpr Color32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    friend bool operator==(Color32, Color32) = default;
};

struct Stroke {
    float width = 0;
    Color32 color;
};

enum class Align { Min, Center, Max };
struct Align2 {
    Align x = Align::Min;
    Align y = Align::Min;
    static const Align2 LEFT_TOP, LEFT_CENTER, LEFT_BOTTOM, CENTER_CENTER, RIGHT_TOP, RIGHT_CENTER, RIGHT_BOTTOM;
};

// [SECTION] Identities ----------------------------------------------------------

// An identity of something drawn, derived from its area's identity and values.
class Id {
public:
    constexpr Id() = default;
    constexpr explicit Id(std::uint32_t value) : value_(value) {}
    Id with(std::string_view value) const;
    Id with(std::uint64_t value) const;
    std::uint32_t value() const { return value_; }
    friend auto operator<=>(Id, Id) = default;

private:
    std::uint32_t value_ = 0;
};

}  // namespace vornel::tk
