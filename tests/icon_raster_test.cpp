// The logo rasterizer against values worked out by hand from its geometry:
// margins, stroke rectangles, the rounded tile and the 25 samples per pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "icon_raster.h"

namespace vornel {
namespace {

struct Pixel {
    int grey;
    int alpha;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(grey " << p.grey << ", alpha " << p.alpha << ")";
}

// The pixel as grey and alpha; the three colour bytes must agree.
Pixel pixel_at(const std::vector<std::uint8_t>& pixels, std::uint32_t size, std::uint32_t row, std::uint32_t col) {
    const std::uint8_t* p = &pixels[(std::size_t{row} * size + col) * 4];
    EXPECT_EQ(p[0], p[1]) << "row " << row << ", column " << col;
    EXPECT_EQ(p[0], p[2]) << "row " << row << ", column " << col;
    return {p[0], p[3]};
}

TEST(RasterizeIcon, BufferHoldsFourBytesForEachPixel) {
    for (const std::uint32_t size : {0u, 1u, 2u, 4u, 24u, 25u, 64u, 256u}) {
        EXPECT_EQ(rasterize_icon(size).size(), std::size_t{size} * size * 4) << "size " << size;
    }
}

TEST(RasterizeIcon, OnePixelIsAllFigure) {
    // Every sample lies inside the tile and on a stroke.
    EXPECT_EQ(rasterize_icon(1), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

TEST(RasterizeIcon, FourPixels) {
    // The bottom-left pixel is darker than the other corners: the left stroke
    // stops short of the bottom row.
    const Pixel expected[4][4] = {
        {{111, 224}, {157, 255}, {157, 255}, {111, 224}},
        {{157, 255}, {255, 255}, {255, 255}, {157, 255}},
        {{157, 255}, {255, 255}, {255, 255}, {157, 255}},
        {{66, 224}, {157, 255}, {157, 255}, {111, 224}},
    };
    const std::vector<std::uint8_t> pixels = rasterize_icon(4);
    for (std::uint32_t row = 0; row < 4; ++row) {
        for (std::uint32_t col = 0; col < 4; ++col) {
            EXPECT_EQ(pixel_at(pixels, 4, row, col), expected[row][col]) << "row " << row << ", column " << col;
        }
    }
}

TEST(RasterizeIcon, MarginWidensFromTwentyFivePixels) {
    // Row 12 crosses the left stroke and the stroke of the spiral's fourth
    // segment. Size 24 (margin 2.88): left stroke 2.92..4.50, next 6.24..7.81.
    // Size 25 (margin 5): left stroke 5.03..6.33, next 7.76..9.06.
    struct Case {
        std::uint32_t size;
        int greys[8];
    };
    const Case cases[] = {
        {24, {11, 11, 11, 255, 109, 11, 206, 206}},
        {25, {11, 11, 11, 11, 11, 255, 109, 60}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixels = rasterize_icon(c.size);
        for (std::uint32_t col = 0; col < 8; ++col) {
            EXPECT_EQ(pixel_at(pixels, c.size, 12, col), (Pixel{c.greys[col], 255}))
                << "size " << c.size << ", column " << col;
        }
    }
}

TEST(RasterizeIcon, SixtyFourPixelSamples) {
    struct Case {
        std::uint32_t row, col;
        Pixel expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, {0, 0}, "outside the rounded corner"},
        {4, 4, {11, 245}, "24 of 25 samples inside the corner, none on the figure"},
        {12, 12, {21, 255}, "one sample on the corner of the first stroke"},
        {12, 30, {60, 255}, "the five samples at y = 12.9 on the top stroke"},
        {13, 30, {255, 255}, "wholly on the top stroke"},
        {32, 32, {11, 255}, "the tile between the spiral's turns"},
    };
    const std::vector<std::uint8_t> pixels = rasterize_icon(64);
    for (const Case& c : cases) {
        EXPECT_EQ(pixel_at(pixels, 64, c.row, c.col), c.expected) << "row " << c.row << ", column " << c.col << ": " << c.why;
    }
}

TEST(RasterizeIcon, SixtyFourPixelCornersAndEdges) {
    const std::uint32_t size = 64;
    const std::vector<std::uint8_t> pixels = rasterize_icon(size);
    for (const auto& [row, col] : {std::pair{0u, 0u}, {0u, 63u}, {63u, 0u}, {63u, 63u}}) {
        EXPECT_EQ(pixel_at(pixels, size, row, col), (Pixel{0, 0})) << "corner " << row << ", " << col;
    }
    int partial_in_corner[2][2] = {};
    for (std::uint32_t row = 0; row < size; ++row) {
        for (std::uint32_t col = 0; col < size; ++col) {
            const Pixel p = pixel_at(pixels, size, row, col);
            if (p.alpha == 0) {
                EXPECT_EQ(p.grey, 0) << "transparent pixel " << row << ", " << col;
            } else if (p.alpha < 255) {
                // The edge keeps the tile's grey: no stroke reaches it.
                EXPECT_EQ(p.grey, 11) << "edge pixel " << row << ", " << col;
                ++partial_in_corner[row * 2 / size][col * 2 / size];
            } else {
                EXPECT_GE(p.grey, 11) << "pixel " << row << ", " << col;
            }
        }
    }
    for (const auto& half : partial_in_corner) {
        for (const int count : half) EXPECT_GT(count, 0) << "every rounded corner is smoothed";
    }
}

TEST(RasterizeIcon, SameSizeGivesSameBytes) {
    const std::vector<std::uint8_t> first = rasterize_icon(48);
    ASSERT_EQ(rasterize_icon(17).size(), std::size_t{17 * 17 * 4});
    EXPECT_EQ(rasterize_icon(48), first);
}

}  // namespace
}  // namespace vornel
