#pragma once
// Writing 8-bit RGBA pixels to an image file.

#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"

namespace vornel {

// PNG for the extensions "png" and "apng", BMP for "bmp", letter case
// ignored; any other extension, or none, fails before anything is written.
// A failure carries a short French description.
Status save_rgba_image(const std::wstring& path, std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> rgba);

}  // namespace vornel
