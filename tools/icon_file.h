#pragma once
// Writing the application's icon file: 32-bit images in the ICO layout that
// Windows reads for both the shell and LoadImageW.

#include <array>
#include <cstdint>
#include <vector>

namespace vornel {

// The images of the application's icon file, in directory order.
inline constexpr std::array<std::uint32_t, 9> APP_ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 128, 256};

struct IconImage {
    std::uint32_t size = 0;          // pixels on each side, 1 to 256
    std::vector<std::uint8_t> rgba;  // size × size × 4, rows top to bottom, not premultiplied
};

// An ICO file holding `images` in the given order, each as a 32-bit bitmap
// (BGRA bottom-up) followed by an AND mask whose bit is set where alpha is 0.
std::vector<std::uint8_t> encode_ico(const std::vector<IconImage>& images);

// The application's icon file: the logo at every size of APP_ICON_SIZES.
std::vector<std::uint8_t> make_app_icon_file();

}  // namespace vornel
