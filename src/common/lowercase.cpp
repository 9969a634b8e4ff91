// Placeholder: ASCII only, until the generated table lands.
#include "common/lowercase.h"

namespace vornel {
std::string to_lower(std::string_view utf8) {
    std::string out(utf8);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace vornel
