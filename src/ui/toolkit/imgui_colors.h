#pragma once
// Inside the toolkit only: the conversions between its values and ImGui's.

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/toolkit/geometry.h"

namespace vornel::tk {

// ImGui reads 0 as "no identity": never hand it out.
inline Id nonzero(ImGuiID value) { return Id(value == 0 ? 1 : value); }

// ImGui blends straight alpha; the callers give premultiplied colours.
inline ImU32 straight(Color32 c) {
    if (c.a == 0) return 0;
    const auto unmultiply = [&](std::uint8_t v) {
        return static_cast<unsigned>(std::min(255.0f, std::round(v * 255.0f / c.a)));
    };
    return IM_COL32(unmultiply(c.r), unmultiply(c.g), unmultiply(c.b), c.a);
}

inline ImVec4 to_imvec4(Color32 c) {
    const ImU32 s = straight(c);
    return ImGui::ColorConvertU32ToFloat4(s);
}

}  // namespace vornel::tk
