#pragma once
// The product's logo drawn without any image file: a white square-spiral maze
// on a dark tile with rounded corners, smoothed by 25 samples per pixel.

#include <cstdint>
#include <vector>

namespace vornel {

// `size` × `size` pixels, 4 bytes each (red, green, blue, alpha, not
// premultiplied), rows from top to bottom. The same size always gives the
// same bytes; 0 gives an empty buffer.
std::vector<std::uint8_t> rasterize_icon(std::uint32_t size);

}  // namespace vornel
