// Anchors and identities.

#include "ui/toolkit/geometry.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>

#include "ui/toolkit/imgui_colors.h"

namespace vornel::tk {

const Align2 Align2::LEFT_TOP{Align::Min, Align::Min};
const Align2 Align2::LEFT_CENTER{Align::Min, Align::Center};
const Align2 Align2::LEFT_BOTTOM{Align::Min, Align::Max};
const Align2 Align2::CENTER_CENTER{Align::Center, Align::Center};
const Align2 Align2::RIGHT_TOP{Align::Max, Align::Min};
const Align2 Align2::RIGHT_CENTER{Align::Max, Align::Center};
const Align2 Align2::RIGHT_BOTTOM{Align::Max, Align::Max};

Id Id::with(std::string_view value) const {
    // The length goes in first, so that an empty value still gives a new identity.
    const std::size_t size = value.size();
    const ImGuiID seed = ImHashData(&size, sizeof size, value_);
    return nonzero(ImHashData(value.data(), value.size(), seed));
}

Id Id::with(std::uint64_t value) const { return nonzero(ImHashData(&value, sizeof value, value_ ^ 0x9e3779b9u)); }

}  // namespace vornel::tk
