#include "common/lowercase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "common/text.h"

namespace vornel {
namespace {

struct LowerRun {
    char32_t first;
    char32_t last;
    std::uint8_t step;
    std::int32_t delta;
};

struct LowerMulti {
    char32_t code;
    std::uint8_t count;
    char32_t lower[3];
};

struct CaseProperties {
    char32_t first;
    char32_t last;
    std::uint8_t flags;
};

constexpr std::uint8_t CASED = 1;
constexpr std::uint8_t CASE_IGNORABLE = 2;

#include "lowercase_table.inc"

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;

// The run or range holding c, found by its first code point.
template <class Entry, std::size_t N>
constexpr const Entry* find_range(const Entry (&table)[N], char32_t c) {
    const Entry* it = std::upper_bound(std::begin(table), std::end(table), c,
                                       [](char32_t v, const Entry& e) { return v < e.first; });
    if (it == std::begin(table)) return nullptr;
    --it;
    return c <= it->last ? it : nullptr;
}

constexpr char32_t simple_lower(char32_t c) {
    const LowerRun* run = find_range(LOWER_RUNS, c);
    if (run == nullptr || (c - run->first) % run->step != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

constexpr std::uint8_t case_flags(char32_t c) {
    const CaseProperties* range = find_range(CASE_PROPERTIES, c);
    return range == nullptr ? 0 : range->flags;
}

// Paths are mostly ASCII: their mapping and flags come from a small table
// built at compile time from the generated ones, with no search.
struct AsciiEntry {
    char lower;
    std::uint8_t flags;
};

constexpr std::array<AsciiEntry, 128> make_ascii_table() {
    std::array<AsciiEntry, 128> table{};
    for (char32_t c = 0; c < 128; ++c)
        table[c] = {static_cast<char>(simple_lower(c)), case_flags(c)};
    return table;
}

constexpr std::array<AsciiEntry, 128> ASCII = make_ascii_table();
static_assert(ASCII['A'].lower == 'a' && ASCII['A'].flags == CASED && ASCII['.'].flags == CASE_IGNORABLE);

std::uint8_t flags_of(char32_t c) { return c < 128 ? ASCII[c].flags : case_flags(c); }

// Whether a cased letter follows, past any case-ignorable characters, from
// byte i on. A character that is both (a modifier letter such as U+02B0)
// counts as the cased letter, as the Final_Sigma expression reads.
bool cased_letter_follows(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        const Utf8Unit d = decode_utf8_at(s, i);
        const std::uint8_t flags = d.valid ? flags_of(d.code) : 0;
        if (flags & CASED) return true;
        if (!(flags & CASE_IGNORABLE)) return false;
        i += d.length;
    }
    return false;
}

}  // namespace

std::string to_lower(std::string_view utf8) {
    std::string out;
    // Most lower-case letters take as many bytes as their capitals; the few
    // that grow only cost a regrowth.
    out.reserve(utf8.size());
    // Whether a cased letter precedes, past any case-ignorable characters:
    // the first half of the final-sigma condition, kept up as we go so that
    // nothing is ever read backwards.
    bool cased_before = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            const AsciiEntry& entry = ASCII[byte];
            out += entry.lower;
            if (entry.flags & CASED) {
                cased_before = true;
            } else if (!(entry.flags & CASE_IGNORABLE)) {
                cased_before = false;
            }
            ++i;
            continue;
        }
        const Utf8Unit d = decode_utf8_at(utf8, i);
        if (!d.valid) {
            out.append(utf8.substr(i, d.length));  // ill-formed bytes go through unchanged
            cased_before = false;
            i += d.length;
            continue;
        }
        if (d.code == CAPITAL_SIGMA) {
            append_utf8(out, cased_before && !cased_letter_follows(utf8, i + d.length) ? FINAL_SIGMA : SMALL_SIGMA);
        } else if (const LowerMulti* multi = std::lower_bound(
                       std::begin(LOWER_MULTI), std::end(LOWER_MULTI), d.code,
                       [](const LowerMulti& e, char32_t v) { return e.code < v; });
                   multi != std::end(LOWER_MULTI) && multi->code == d.code) {
            for (std::uint8_t k = 0; k < multi->count; ++k) append_utf8(out, multi->lower[k]);
        } else {
            append_utf8(out, simple_lower(d.code));
        }
        const std::uint8_t flags = flags_of(d.code);
        if (flags & CASED) {
            cased_before = true;
        } else if (!(flags & CASE_IGNORABLE)) {
            cased_before = false;
        }
        i += d.length;
    }
    return out;
}

}  // namespace vornel
