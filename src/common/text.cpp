/*
 * Converts between UTF-8 and UTF-16, repairs ill-formed text and fills message templates.
 * Everything that reads UTF-8 as characters goes through decode_utf8_at, which consumes at least
 * one byte per call, so the loops built on it end on any input. Ill-formed input is replaced by
 * U+FFFD and never reported as an error. The counting functions look at lead bytes only and
 * therefore need valid UTF-8.
 */
#include "common/text.h"

#include <cstdint>

namespace vornel {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_high(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Above U+FFFF a character needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give D83D and lower ten bits 0x200 give DE00.
void append_utf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
}

// Works in a single pass, so a "{}" inside an argument is not filled in turn. With too few
// arguments the remaining "{}" stay as text: "{} of {}" with only "3" gives "3 of {}". Extra
// arguments are ignored.
template <class Char>
std::basic_string<Char> fill_impl(std::basic_string_view<Char> pattern,
                                  std::initializer_list<std::basic_string_view<Char>> args) {
    std::basic_string<Char> out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == Char('{') && i + 1 < pattern.size() && pattern[i + 1] == Char('}') &&
            arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

// Expects a Unicode scalar value and does not check it. U+00E9 takes the two-byte form: its upper
// bits 3 give C3, its lower six bits 0x29 give A9.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

Utf8Unit decode_utf8_at(std::string_view bytes, std::size_t i) {
    const std::size_t start = i;
    const auto invalid = [&] { return Utf8Unit{REPLACEMENT, i - start, false}; };
    const auto b0 = static_cast<unsigned char>(bytes[i++]);
    if (b0 < 0x80) return {b0, 1, true};
    int need = 0;
    char32_t c = 0;
    // Range allowed for the next byte. Only the second byte of a sequence can have a narrower one:
    // E0 and F0 raise the lower bound to refuse overlong forms, ED lowers the upper bound to
    // refuse surrogates, and F4 does so to stay within U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return invalid();
    }
    for (int k = 0; k < need; ++k) {
        if (i >= bytes.size()) return invalid();
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The offending byte is not consumed, so it can start the next unit: E2 82 41 gives an
        // invalid unit of length 2, then the letter A.
        if (b < lo || b > hi) return invalid();
        lo = 0x80;
        hi = 0xBF;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return {c, i - start, true};
}

std::string to_utf8_lossy(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t u = wide[i];
        if (is_high(u) && i + 1 < wide.size() && is_low(wide[i + 1])) {
            // The reverse of append_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600.
            append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00));
            ++i;
        } else if (is_high(u) || is_low(u)) {
            append_utf8(out, REPLACEMENT);
        } else {
            append_utf8(out, static_cast<char32_t>(u));
        }
    }
    return out;
}

std::wstring to_wide(std::string_view utf8) {
    std::wstring out;
    // Enough for any input, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Unit unit = decode_utf8_at(utf8, i);
        append_utf16(out, unit.code);
        i += unit.length;
    }
    return out;
}

std::wstring replace_unpaired_surrogates(std::wstring_view wide) {
    std::wstring out(wide);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (is_high(out[i]) && i + 1 < out.size() && is_low(out[i + 1])) {
            // Steps over the low half, which would otherwise be taken for an unpaired one on the
            // next turn.
            ++i;
        } else if (is_high(out[i]) || is_low(out[i])) {
            out[i] = static_cast<wchar_t>(REPLACEMENT);
        }
    }
    return out;
}

// A U+FFFD already in the text passes, since the repair leaves it as it is.
bool is_valid_utf16(std::wstring_view wide) { return replace_unpaired_surrogates(wide) == wide; }

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Unit unit = decode_utf8_at(bytes, i);
        append_utf8(out, unit.code);
        i += unit.length;
    }
    return out;
}

std::size_t count_code_points(std::string_view utf8) {
    std::size_t n = 0;
    for (const char ch : utf8) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string first_code_points(std::string_view utf8, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // The cut falls on the start of character n + 1, so no sequence is split: "été" with n
            // = 2 stops at byte 3 and gives "ét". A shorter text comes back whole.
            if (seen == n) return std::string(utf8.substr(0, i));
            ++seen;
        }
    }
    return std::string(utf8);
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return fill_impl<char>(pattern, args);
}

std::wstring fill(std::wstring_view pattern, std::initializer_list<std::wstring_view> args) {
    return fill_impl<wchar_t>(pattern, args);
}

}  // namespace vornel
