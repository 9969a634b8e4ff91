// Text conversions between UTF-16 and UTF-8, the lossy readings of ill-formed
// input, and the full Unicode lower-case mapping.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/lowercase.h"
#include "common/text.h"

namespace vornel::test {
namespace {

// u8 literals keep the expected bytes UTF-8 whatever the compiler's narrow
// execution character set.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Bytes as hex, so that a failing case shows what differs in ill-formed text.
std::string hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0xF];
        out += ' ';
    }
    return out;
}

std::string hex(std::wstring_view units) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (const wchar_t u : units) {
        for (int shift = 12; shift >= 0; shift -= 4) out += DIGITS[(u >> shift) & 0xF];
        out += ' ';
    }
    return out;
}

// --- to_lower ------------------------------------------------------------------

TEST(ToLower, MapsEveryCapitalWithItsFullLowerCase) {
    struct {
        const char8_t* text;
        const char8_t* expected;
    } cases[] = {
        {u8"", u8""},
        {u8"Vornel-Installateur", u8"vornel-installateur"},
        {u8"C:\\Users\\ADMIN\\AppData", u8"c:\\users\\admin\\appdata"},
        {u8"É", u8"é"},
        {u8"DÉSINSTALLER VORNEL", u8"désinstaller vornel"},
        {u8"ÀÇÈÊËÎÏÔÙÛÜŸŒÆ", u8"àçèêëîïôùûüÿœæ"},
        {u8"\u0130", u8"i\u0307"},                  // capital I with dot: two code points
        {u8"\u0130stanbul", u8"i\u0307stanbul"},
        {u8"I", u8"i"},                             // no Turkish dotless i for a text of unknown language
        {u8"\u01C5", u8"\u01C6"},                   // title-case Dž
        {u8"\u1E9E", u8"\u00DF"},                   // capital sharp s
        {u8"\u212A\u2126", u8"k\u03C9"},            // Kelvin and ohm signs
        {u8"\u023A", u8"\u2C65"},                   // two bytes become three
        {u8"\u13A0", u8"\uAB70"},                   // Cherokee
        {u8"\u0410\u0411\u0412", u8"\u0430\u0431\u0432"},
        {u8"\U00010400", u8"\U00010428"},           // Deseret, outside the basic plane
        {u8"\U0001E900", u8"\U0001E922"},           // Adlam
        {u8"\U00010400\U00010401x", u8"\U00010428\U00010429x"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_lower(utf8(c.text)), utf8(c.expected)) << hex(utf8(c.text));
}

TEST(ToLower, LeavesCharactersWithoutLowerCaseAlone) {
    const char8_t* texts[] = {
        u8"already lower 0123456789 !#$%&()*+,-./:;<=>?@[]^_`{|}~",
        u8"\u00DF\u0131\u0149",                     // sharp s, dotless i, n with apostrophe
        u8"\u65E5\u672C\u8A9E",                     // CJK
        u8"\U0001F600",                             // emoji
        u8"\uFFFD",
        u8"\u03C3\u03C2",                           // small sigmas stay as they are
    };
    for (const char8_t* text : texts) EXPECT_EQ(to_lower(utf8(text)), utf8(text)) << hex(utf8(text));
}

TEST(ToLower, CapitalSigmaIsFinalOnlyAfterACasedLetterAndBeforeNone) {
    struct {
        const char8_t* text;
        const char8_t* expected;
    } cases[] = {
        {u8"ΟΔΟΣ", u8"οδος"},                         // ends a word
        {u8"Σ", u8"σ"},                               // alone: nothing cased before
        {u8"ΣΑ", u8"σα"},
        {u8"ΑΣΑ", u8"ασα"},                           // inside a word
        {u8"ΣΣ", u8"σς"},
        {u8"ΟΔΟΣ ΟΔΟΣ", u8"οδος οδος"},
        {u8"C:\\ΟΔΟΣ\\x", u8"c:\\οδος\\x"},           // a separator ends the word
        {u8"ΟΔΟΣ.", u8"οδος."},                       // '.' is case-ignorable, then the end
        {u8"ΑΣ.Β", u8"ασ.β"},                         // ignorable then a cased letter: not final
        {u8"ΑΣ'Β", u8"ασ'β"},
        {u8"A'Σ", u8"a'ς"},                           // the apostrophe is skipped backwards
        {u8"A'.Σ", u8"a'.ς"},
        {u8"AΣ", u8"aς"},                             // any cased letter counts, Latin too
        {u8"1Σ", u8"1σ"},                             // a digit is neither cased nor ignorable
        {u8" Σ ", u8" σ "},
        {u8"'Σ", u8"'σ"},                             // only ignorables before
        {u8"Α\u0301Σ", u8"α\u0301ς"},                 // combining accent skipped backwards
        {u8"ΑΣ\u0301", u8"ας\u0301"},                 // and forwards
        {u8"ΑΣ\u0301Β", u8"ασ\u0301β"},
        {u8"\U00010400Σ", u8"\U00010428ς"},
        // A modifier letter is both cased and case-ignorable; it counts as the
        // cased letter on either side.
        {u8"\u02B0Σ", u8"\u02B0ς"},
        {u8"ΑΣ\u02B0", u8"ασ\u02B0"},
        {u8"ΑΣ\u00ADΒ", u8"ασ\u00ADβ"},               // soft hyphen is ignorable
    };
    for (const auto& c : cases) EXPECT_EQ(to_lower(utf8(c.text)), utf8(c.expected)) << hex(utf8(c.text));
}

TEST(ToLower, CopiesIllFormedBytesThrough) {
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\xC3", "\xC3"},
        {"A\xFF" "B", "a\xFF" "b"},
        {"\xC3\x89\x80", "\xC3\xA9\x80"},              // É, then a stray continuation byte
        {"\xE2\x82" "A", "\xE2\x82" "a"},              // truncated sequence
        {"\xED\xA0\x80" "A", "\xED\xA0\x80" "a"},      // encoded surrogate
        {"\xC0\xAF", "\xC0\xAF"},                      // overlong
        {"\xCE\x91\xCE\xA3\xFF", "\xCE\xB1\xCF\x82\xFF"},  // ΑΣ then a bad byte: the word ended
        {"\xCE\x91\xFF\xCE\xA3", "\xCE\xB1\xFF\xCF\x83"},  // a bad byte before Σ is not a letter
    };
    for (const auto& c : cases) EXPECT_EQ(hex(to_lower(c.text)), hex(c.expected)) << hex(c.text);
}

// --- UTF-16 to UTF-8 and back ----------------------------------------------------

TEST(TextConversion, Utf16ToUtf8ReplacesUnpairedSurrogates) {
    struct {
        std::wstring wide;
        std::string expected;
    } cases[] = {
        {L"", ""},
        {L"Vornel", "Vornel"},
        {L"D\u00e9sinstaller", utf8(u8"Désinstaller")},
        {L"\u20AC\uFFFF", utf8(u8"\u20AC\uFFFF")},
        {std::wstring{0xD801, 0xDC00}, utf8(u8"\U00010400")},           // a surrogate pair
        {std::wstring{0xDBFF, 0xDFFF}, utf8(u8"\U0010FFFF")},
        {std::wstring{L'a', 0xD800, L'b'}, utf8(u8"a\uFFFDb")},         // high without low
        {std::wstring{L'a', 0xDC00, L'b'}, utf8(u8"a\uFFFDb")},         // low without high
        {std::wstring{0xD800}, utf8(u8"\uFFFD")},                       // high at the end
        {std::wstring{0xDC00, 0xD800}, utf8(u8"\uFFFD\uFFFD")},         // the wrong order
        {std::wstring{0xD800, 0xD800, 0xDC00}, utf8(u8"\uFFFD\U00010000")},
        {std::wstring{L'x', 0, L'y'}, std::string("x\0y", 3)},          // NUL is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(to_utf8_lossy(c.wide)), hex(c.expected)) << hex(c.wide);
        const std::wstring replaced = replace_unpaired_surrogates(c.wide);
        EXPECT_EQ(to_utf8_lossy(replaced), to_utf8_lossy(c.wide)) << hex(c.wide);
        EXPECT_EQ(is_valid_utf16(c.wide), replaced == c.wide) << hex(c.wide);
    }
}

TEST(TextConversion, ReplaceUnpairedSurrogatesKeepsPairs) {
    struct {
        std::wstring wide;
        std::wstring expected;
        bool valid;
    } cases[] = {
        {L"abc", L"abc", true},
        {std::wstring{0xD83D, 0xDE00}, std::wstring{0xD83D, 0xDE00}, true},
        {std::wstring{0xD83D, L'x'}, std::wstring{0xFFFD, L'x'}, false},
        {std::wstring{L'x', 0xDE00}, std::wstring{L'x', 0xFFFD}, false},
        {std::wstring{0xDE00, 0xD83D, 0xDE00, 0xD83D}, std::wstring{0xFFFD, 0xD83D, 0xDE00, 0xFFFD}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(replace_unpaired_surrogates(c.wide)), hex(c.expected)) << hex(c.wide);
        EXPECT_EQ(is_valid_utf16(c.wide), c.valid) << hex(c.wide);
    }
}

TEST(TextConversion, Utf8ToUtf16) {
    struct {
        std::string text;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        {utf8(u8"Désinstaller Vornel.exe"), L"D\u00e9sinstaller Vornel.exe"},
        {utf8(u8"\u0800\uFFFD"), L"\u0800\uFFFD"},
        {utf8(u8"\U00010400"), std::wstring{0xD801, 0xDC00}},
        {utf8(u8"\U0010FFFF"), std::wstring{0xDBFF, 0xDFFF}},
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},       // an encoded surrogate is never passed on
        {"\xE2\x82", L"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(to_wide(c.text)), hex(c.expected)) << hex(c.text);
    }
}

TEST(TextConversion, RoundTripsEveryScalarValue) {
    // Every scalar value, a few per block of the code space, both ways.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 61)) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::wstring wide;
        if (c < 0x10000) {
            wide = std::wstring(1, static_cast<wchar_t>(c));
        } else {
            wide = {static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)),
                    static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        }
        const std::string text = to_utf8_lossy(wide);
        ASSERT_EQ(to_wide(text), wide) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(decode_utf8_lossy(text), text) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(count_code_points(text), 1u) << std::hex << static_cast<unsigned>(c);
    }
}

// --- Bytes of unknown origin ----------------------------------------------------

TEST(TextConversion, DecodeUtf8ReplacesEachMaximalSubpart) {
    const std::string r = utf8(u8"\uFFFD");
    struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {utf8(u8"déjà \U0001F600"), utf8(u8"déjà \U0001F600")},
        {"\xC3", r},                                   // lead byte at the end
        {"a\xC3", "a" + r},
        {"\xC3" "a", r + "a"},                         // the next byte is kept
        {"\xE2\x82", r},                               // truncated three-byte sequence: one
        {"\xE2\x82" "a", r + "a"},
        {"\xF0\x9F\x98", r},                           // truncated four-byte sequence: one
        {"\xF0\x80", r + r},                           // F0 cannot be followed by 80
        {"\xF0\x80\x80\x80", r + r + r + r},           // overlong four bytes
        {"\xC0\xAF", r + r},                           // overlong '/'
        {"\xC1\xBF", r + r},
        {"\xE0\x80\xAF", r + r + r},                   // overlong three bytes
        {"\xED\xA0\x80", r + r + r},                   // surrogate: three
        {"\xED\x9F\xBF", utf8(u8"\uD7FF")},            // the last code point before them
        {"\xF4\x90\x80\x80", r + r + r + r},           // beyond U+10FFFF
        {"\xF4\x8F\xBF\xBF", utf8(u8"\U0010FFFF")},
        {"\xF5\x80", r + r},
        {"\xFE\xFF", r + r},
        {"\x80\xBF", r + r},                           // lone continuation bytes
        {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", r + r + r + r + "A"},  // four truncated sequences
        {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
        {std::string("\0", 1), std::string("\0", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(decode_utf8_lossy(c.bytes)), hex(c.expected)) << hex(c.bytes);
}

// --- Counting and cutting ----------------------------------------------------------

TEST(TextConversion, CountsAndKeepsWholeCodePoints) {
    const std::string mixed = utf8(u8"aé€\U0001F600b");
    EXPECT_EQ(count_code_points(""), 0u);
    EXPECT_EQ(count_code_points("abc"), 3u);
    EXPECT_EQ(count_code_points(mixed), 5u);
    EXPECT_EQ(count_code_points(utf8(u8"i\u0307")), 2u);   // a combining mark counts on its own

    struct {
        std::size_t n;
        std::string expected;
    } cases[] = {
        {0, ""},
        {1, "a"},
        {2, utf8(u8"aé")},
        {3, utf8(u8"aé€")},
        {4, utf8(u8"aé€\U0001F600")},
        {5, mixed},
        {6, mixed},
        {1000, mixed},
    };
    for (const auto& c : cases) EXPECT_EQ(first_code_points(mixed, c.n), c.expected) << c.n;
    EXPECT_EQ(first_code_points("", 3), "");
}

// --- Templates ---------------------------------------------------------------------

TEST(TextTemplate, FillsEachPlaceholderInOrder) {
    EXPECT_EQ(fill(utf8(u8"Vornel {} est installé dans {}"), {"0.1.0", "C:\\x"}),
              utf8(u8"Vornel 0.1.0 est installé dans C:\\x"));
    EXPECT_EQ(fill("{}{}", {"a", "b"}), "ab");
    EXPECT_EQ(fill("<{}>", {"{}"}), "<{}>");              // an argument is never filled in again
    EXPECT_EQ(fill("{} et {}", {"un"}), "un et {}");      // more placeholders than arguments
    EXPECT_EQ(fill("sans", {"x"}), "sans");
    EXPECT_EQ(fill("{", {"x"}), "{");
    EXPECT_EQ(fill("}{", {"x"}), "}{");
    EXPECT_EQ(fill("{{}}", {"x"}), "{x}");
    EXPECT_EQ(fill("", {}), "");
    EXPECT_EQ(fill(L"\u00ab {} \u00bb {}", {L"C:\\D\u00e9mo", L"x"}), L"\u00ab C:\\D\u00e9mo \u00bb x");
}

}  // namespace
}  // namespace vornel::test
