#pragma once
// The full Unicode lower-case mapping of a whole text: one character may map
// to several (U+0130 gives "i" and a combining dot), and a capital sigma that
// ends a word becomes the final sigma.

#include <string>
#include <string_view>

namespace vornel {

std::string to_lower(std::string_view utf8);

}  // namespace vornel
