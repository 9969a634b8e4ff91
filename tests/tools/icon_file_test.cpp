// The application's icon file: assets/Vornel.ico must be exactly what the
// icon tool writes from the logo rasterizer, in the ICO layout Windows reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "icon_file.h"
#include "icon_raster.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// Low byte first: the bytes 0x20 0x00 read as 32. at() throws past the end of the vector, so a
// file that is too short fails the test instead of being read out of bounds.
std::uint32_t u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
// The low half comes first. u16 already returns 32 bits, so the high half can be shifted by 16
// without overflowing a signed int.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

TEST(AppIconFile, AssetIsWhatTheToolWrites) {
    const std::optional<std::string> asset = read_file(source_path(L"assets\\Vornel.ico"));
    ASSERT_TRUE(asset.has_value());
    const std::vector<std::uint8_t> stored(asset->begin(), asset->end());
    const std::vector<std::uint8_t> generated = make_app_icon_file();
    // This has to stop the test when the sizes differ: the mismatch call below is given no end for
    // the generated bytes and walks them for the length of the stored ones.
    ASSERT_EQ(stored.size(), generated.size()) << "regenerate assets/Vornel.ico with make_icon";
    const auto [at, _] = std::mismatch(stored.begin(), stored.end(), generated.begin());
    EXPECT_TRUE(at == stored.end()) << "first difference at byte " << (at - stored.begin())
                                    << "; regenerate assets/Vornel.ico with make_icon";
}

TEST(AppIconFile, NineThirtyTwoBitImagesInDirectoryOrder) {
    const std::vector<std::uint8_t> ico = make_app_icon_file();
    // The sum of the last image's offset and length, 110662 + 270376. Being fatal, it also keeps
    // the unchecked ico[...] reads of the directory below inside the vector.
    ASSERT_EQ(ico.size(), 381038u);
    EXPECT_EQ(u16(ico, 0), 0u) << "reserved";
    EXPECT_EQ(u16(ico, 2), 1u) << "type: icon";
    ASSERT_EQ(u16(ico, 4), 9u) << "image count";

    struct Entry {
        std::uint32_t size;
        std::uint32_t bytes;  // info header, pixels, mask rows of 32-bit words
        std::uint32_t offset;
    };
    // The first offset is the 6-byte header plus nine 16-byte entries, 150. Each later one adds
    // the length before it: 150 + 40 + 1024 + 64 = 1278. A mask row takes whole 32-bit words, so
    // 20 pixels need 4 bytes and 40 pixels need 8.
    const Entry expected[] = {
        {16, 40 + 1024 + 16 * 4, 150},       {20, 40 + 1600 + 20 * 4, 1278},
        {24, 40 + 2304 + 24 * 4, 2998},      {32, 40 + 4096 + 32 * 4, 5438},
        {40, 40 + 6400 + 40 * 8, 9702},      {48, 40 + 9216 + 48 * 8, 16462},
        {64, 40 + 16384 + 64 * 8, 26102},    {128, 40 + 65536 + 128 * 16, 43038},
        {256, 270376, 110662},
    };
    for (std::size_t n = 0; n < 9; ++n) {
        const Entry& want = expected[n];
        const std::size_t entry = 6 + 16 * n;
        SCOPED_TRACE("image of " + std::to_string(want.size) + " pixels");
        // The directory has one byte for each side, which cannot hold 256; the format writes 0 for
        // it.
        const std::uint32_t stored_side = want.size == 256 ? 0 : want.size;
        EXPECT_EQ(ico[entry], stored_side) << "width";
        EXPECT_EQ(ico[entry + 1], stored_side) << "height";
        EXPECT_EQ(ico[entry + 2], 0u) << "colour count";
        EXPECT_EQ(ico[entry + 3], 0u) << "reserved";
        EXPECT_EQ(u16(ico, entry + 4), 1u) << "planes";
        EXPECT_EQ(u16(ico, entry + 6), 32u) << "bits per pixel";
        EXPECT_EQ(u32(ico, entry + 8), want.bytes);
        EXPECT_EQ(u32(ico, entry + 12), want.offset);
    }
    EXPECT_EQ(expected[8].offset + expected[8].bytes, ico.size()) << "nothing follows the last image";
}

TEST(AppIconFile, EachImageIsTheLogoBottomUpWithItsMask) {
    const std::vector<std::uint8_t> ico = make_app_icon_file();
    ASSERT_EQ(u16(ico, 4), APP_ICON_SIZES.size());
    for (std::size_t n = 0; n < APP_ICON_SIZES.size(); ++n) {
        const std::uint32_t size = APP_ICON_SIZES[n];
        SCOPED_TRACE("image of " + std::to_string(size) + " pixels");
        // The image is found through the offset field, 12 bytes into its directory entry, as a
        // reader of the file would find it.
        const std::size_t at = u32(ico, 6 + 16 * n + 12);
        // One bit per pixel, rounded up to 32 bits: for 20 pixels (20 + 31) / 32 * 4 = 4 bytes,
        // for 40 pixels 8.
        const std::size_t mask_row = (size + 31) / 32 * 4;
        EXPECT_EQ(u32(ico, at), 40u) << "info header size";
        EXPECT_EQ(u32(ico, at + 4), size) << "width";
        EXPECT_EQ(u32(ico, at + 8), size * 2) << "height counts colour and mask rows";
        EXPECT_EQ(u16(ico, at + 12), 1u) << "planes";
        EXPECT_EQ(u16(ico, at + 14), 32u) << "bits per pixel";
        EXPECT_EQ(u32(ico, at + 16), 0u) << "uncompressed";
        EXPECT_EQ(u32(ico, at + 20), size * size * 4 + mask_row * size) << "image size";

        const std::vector<std::uint8_t> logo = rasterize_icon(size);
        const std::size_t pixels = at + 40;
        const std::size_t mask = pixels + std::size_t{size} * size * 4;
        // Differences are counted and checked once per image, so a wrong image gives one failure
        // and not one for each of its pixels.
        int wrong_pixels = 0;
        int wrong_mask_bits = 0;
        for (std::uint32_t row = 0; row < size; ++row) {
            // The rasterizer's top row is the last one stored: at 16 pixels, row 0 is compared
            // with stored row 15. The mask rows run the same way.
            const std::size_t stored_row = size - 1 - row;
            for (std::uint32_t col = 0; col < size; ++col) {
                const std::uint8_t* want = &logo[(std::size_t{row} * size + col) * 4];
                const std::uint8_t* bgra = &ico[pixels + (stored_row * size + col) * 4];
                // The logo is RGBA and the file BGRA, so red and blue trade places while green and
                // alpha keep theirs.
                if (bgra[0] != want[2] || bgra[1] != want[1] || bgra[2] != want[0] || bgra[3] != want[3]) ++wrong_pixels;
                // The leftmost pixel is the highest bit of its byte: column 10 is bit 0x20 of byte
                // 1.
                const bool masked = ico[mask + stored_row * mask_row + col / 8] & (0x80 >> (col % 8));
                // Only an alpha of exactly 0 sets the bit; a faint edge pixel with alpha 1 must
                // leave it clear.
                if (masked != (want[3] == 0)) ++wrong_mask_bits;
            }
            // The bits that fill a row up to its 32-bit word: columns 20 to 31 for the 20-pixel
            // image, none for the 32-pixel one.
            for (std::size_t col = size; col < mask_row * 8; ++col) {
                if (ico[mask + stored_row * mask_row + col / 8] & (0x80 >> (col % 8))) ++wrong_mask_bits;
            }
        }
        EXPECT_EQ(wrong_pixels, 0);
        EXPECT_EQ(wrong_mask_bits, 0) << "mask bits are set exactly where alpha is 0, padding clear";
    }
}

}  // namespace
}  // namespace vornel::test
