#include "ui/text_fit.h"

#include <vector>

#include "common/text.h"

namespace vornel {
namespace {

// Byte offsets where each code point of a valid UTF-8 text begins.
std::vector<std::size_t> code_point_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += decode_utf8_at(text, i).length) starts.push_back(i);
    return starts;
}

}  // namespace

std::string shorten_middle(std::string_view text, std::size_t limit) {
    const std::vector<std::size_t> starts = code_point_starts(text);
    const std::size_t n = starts.size();
    if (n <= limit) return std::string(text);
    // Nothing fits in no characters at all.
    if (limit == 0) return {};
    const std::size_t head = (limit - 1) / 3;
    const std::size_t tail = limit - head - 1;
    const std::size_t head_end = starts[head];
    const std::size_t tail_start = tail == 0 ? text.size() : starts[n - tail];
    return std::string(text.substr(0, head_end)) + "…" + std::string(text.substr(tail_start));
}

}  // namespace vornel
