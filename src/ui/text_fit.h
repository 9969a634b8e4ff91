#pragma once
// Fitting a text into a number of characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace vornel {

// The first (limit - 1) / 3 characters, "…", and the rest from the end, for
// exactly `limit` code points; a text that fits comes back unchanged.
std::string shorten_middle(std::string_view text, std::size_t limit);

}  // namespace vornel
