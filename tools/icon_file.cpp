#include "icon_file.h"

#include <cstddef>

#include "icon_raster.h"

namespace vornel {
namespace {

constexpr std::size_t ICO_HEADER_SIZE = 6;
constexpr std::size_t ICO_ENTRY_SIZE = 16;
constexpr std::size_t BITMAP_HEADER_SIZE = 40;

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Mask rows are padded to whole 32-bit words.
std::size_t mask_row_bytes(std::uint32_t size) { return (size + 31) / 32 * 4; }

std::size_t image_bytes(std::uint32_t size) {
    return BITMAP_HEADER_SIZE + std::size_t{size} * size * 4 + mask_row_bytes(size) * size;
}

void put_image(std::vector<std::uint8_t>& out, const IconImage& image) {
    const std::uint32_t size = image.size;
    const std::size_t pixel_bytes = std::size_t{size} * size * 4;
    const std::size_t mask_bytes = mask_row_bytes(size) * size;

    put32(out, BITMAP_HEADER_SIZE);
    put32(out, size);
    put32(out, size * 2);  // an icon's bitmap counts the colour rows and the mask rows
    put16(out, 1);         // planes
    put16(out, 32);        // bits per pixel
    put32(out, 0);         // BI_RGB
    put32(out, static_cast<std::uint32_t>(pixel_bytes + mask_bytes));
    put32(out, 0);  // horizontal resolution
    put32(out, 0);  // vertical resolution
    put32(out, 0);  // colours used
    put32(out, 0);  // important colours

    // Bitmaps store the bottom row first.
    for (std::uint32_t row = size; row-- > 0;) {
        for (std::uint32_t col = 0; col < size; ++col) {
            const std::uint8_t* p = &image.rgba[(std::size_t{row} * size + col) * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    // Programs that ignore the alpha channel still see the corners as
    // transparent through the mask.
    for (std::uint32_t row = size; row-- > 0;) {
        std::vector<std::uint8_t> bits(mask_row_bytes(size), 0);
        for (std::uint32_t col = 0; col < size; ++col) {
            if (image.rgba[(std::size_t{row} * size + col) * 4 + 3] == 0) {
                bits[col / 8] |= static_cast<std::uint8_t>(0x80u >> (col % 8));
            }
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
}

}  // namespace

std::vector<std::uint8_t> encode_ico(const std::vector<IconImage>& images) {
    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, static_cast<std::uint32_t>(images.size()));

    std::size_t offset = ICO_HEADER_SIZE + ICO_ENTRY_SIZE * images.size();
    for (const IconImage& image : images) {
        // A width or height of 256 does not fit the byte and is stored as 0.
        const std::uint8_t side = static_cast<std::uint8_t>(image.size == 256 ? 0 : image.size);
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // colour count: none for 32-bit images
        out.push_back(0);  // reserved
        put16(out, 1);     // planes
        put16(out, 32);    // bits per pixel
        put32(out, static_cast<std::uint32_t>(image_bytes(image.size)));
        put32(out, static_cast<std::uint32_t>(offset));
        offset += image_bytes(image.size);
    }
    for (const IconImage& image : images) put_image(out, image);
    return out;
}

std::vector<std::uint8_t> make_app_icon_file() {
    std::vector<IconImage> images;
    for (const std::uint32_t size : APP_ICON_SIZES) images.push_back({size, rasterize_icon(size)});
    return encode_ico(images);
}

}  // namespace vornel
