// The colour fades of the buttons and checkboxes, the size classes, the
// glyph stroke and the shortening of paths, without a window.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/text.h"
#include "ui/glyphs.h"
#include "ui/text_fit.h"
#include "ui/toolkit/toolkit.h"
#include "ui/widgets.h"

namespace vornel {
namespace {

using tk::Color32;

// Checks plain functions against tables of inputs and worked results, with no window and no state
// shared between tests. The colour functions blend between end colours by a level from 0 to 1, and
// the middle levels in the tables pin the rounding as well as the blend. The path tests count
// characters, not bytes, and follow one rule: one place goes to the ellipsis, a third of the rest,
// rounded down, to the head, and what is left to the tail.
TEST(FadeComponent, RoundsHalvesAwayFromZeroAndClamps) {
    // The halves tell this from rounding to even, which would give 238 for 238.5 and 0 for 0.5.
    // -0.5 rounds away from zero to -1 and is then clamped to 0.
    struct {
        float value;
        int expected;
    } cases[] = {
        {238.5f, 239}, {238.49f, 238}, {0.5f, 1}, {0.49f, 0}, {-0.5f, 0}, {-20, 0}, {255.4f, 255}, {300, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(fade_component(c.value), c.expected) << c.value;
}

TEST(ButtonColors, FollowTheHoverLevelForEachStyle) {
    const Color32 MAIN_TEXT{237, 237, 239, 255};
    // Channels are rounded one by one: halfway, the fill of Secondary lies between 22 and 31, so
    // 26.5 becomes 27. Ghost starts from nothing and fades alpha along with the colour, so 15.5
    // and 127.5 become 16 and 128.
    struct {
        ButtonStyle style;
        float t;
        bool pressed;
        ButtonColors expected;
    } cases[] = {
        {ButtonStyle::Primary, 0, false, {{255, 255, 255, 255}, std::nullopt, {10, 10, 11, 255}}},
        {ButtonStyle::Primary, 0.5f, false, {{239, 239, 239, 255}, std::nullopt, {10, 10, 11, 255}}},
        {ButtonStyle::Primary, 1, false, {{222, 222, 222, 255}, std::nullopt, {10, 10, 11, 255}}},
        {ButtonStyle::Primary, 1, true, {{200, 200, 200, 255}, std::nullopt, {10, 10, 11, 255}}},
        {ButtonStyle::Secondary, 0, false, {{22, 22, 24, 255}, Color32{64, 64, 70, 255}, MAIN_TEXT}},
        {ButtonStyle::Secondary, 0.5f, false, {{27, 27, 29, 255}, Color32{80, 80, 83, 255}, MAIN_TEXT}},
        {ButtonStyle::Secondary, 1, false, {{31, 31, 34, 255}, Color32{96, 96, 96, 255}, MAIN_TEXT}},
        // Pressed changes the fill alone; the stroke keeps following t.
        {ButtonStyle::Secondary, 0.5f, true, {{44, 44, 48, 255}, Color32{80, 80, 83, 255}, MAIN_TEXT}},
        {ButtonStyle::Ghost, 0, false, {{0, 0, 0, 0}, std::nullopt, {148, 148, 155, 255}}},
        {ButtonStyle::Ghost, 0.5f, false, {{16, 16, 17, 128}, std::nullopt, {193, 193, 197, 255}}},
        {ButtonStyle::Ghost, 1, false, {{31, 31, 34, 255}, std::nullopt, MAIN_TEXT}},
        {ButtonStyle::Ghost, 0, true, {{44, 44, 48, 255}, std::nullopt, {148, 148, 155, 255}}},
        {ButtonStyle::Danger, 0, false, {{23, 7, 8, 26}, Color32{160, 50, 54, 179}, {240, 120, 124, 255}}},
        {ButtonStyle::Danger, 0.5f, false, {{35, 11, 12, 39}, Color32{160, 50, 54, 179}, {248, 135, 138, 255}}},
        {ButtonStyle::Danger, 1, false, {{46, 14, 15, 51}, Color32{160, 50, 54, 179}, {255, 150, 152, 255}}},
        {ButtonStyle::Danger, 0, true, {{69, 22, 23, 77}, Color32{160, 50, 54, 179}, {240, 120, 124, 255}}},
    };
    for (const auto& c : cases) {
        const ButtonColors got = button_colors(c.style, c.t, c.pressed);
        EXPECT_EQ(got, c.expected) << "style " << static_cast<int>(c.style) << " t " << c.t << " pressed "
                                   << c.pressed;
    }
}

TEST(ButtonSizeClass, ChosenFromTheHeightAlone) {
    const auto large = button_size_class(32);
    EXPECT_EQ(large.font.size, 13);
    EXPECT_TRUE(large.font.family == tk::FontFamily::named("heading"));
    EXPECT_EQ(large.added_width, 32);
    EXPECT_EQ(large.rounding, 7);
    // At 32 the added width equals the height; 34 still adding 32 shows that it is a fixed amount.
    EXPECT_EQ(button_size_class(34).added_width, 32);

    for (float height : {28.0f, 31.99f}) {
        const auto small = button_size_class(height);
        EXPECT_EQ(small.font.size, 12.5f) << height;
        EXPECT_TRUE(small.font.family == tk::FontFamily::proportional()) << height;
        EXPECT_EQ(small.added_width, 24) << height;
        EXPECT_EQ(small.rounding, 6) << height;
    }
}

TEST(CheckboxColors, HoverThenTowardWhiteByTheTickLevel) {
    // The first level is applied before the second: with both at 0.5 the fill goes from 22 to
    // 26.5, rounded to 27, then halfway to 255, which is 141. With the second level at 1 the first
    // no longer shows.
    struct {
        float th;
        float tc;
        CheckboxColors expected;
    } cases[] = {
        {0, 0, {{22, 22, 24, 255}, {64, 64, 70, 255}, {0, 0, 0, 0}}},
        {1, 0, {{31, 31, 34, 255}, {110, 110, 110, 255}, {0, 0, 0, 0}}},
        {0, 1, {{255, 255, 255, 255}, {255, 255, 255, 255}, {10, 10, 11, 255}}},
        {1, 1, {{255, 255, 255, 255}, {255, 255, 255, 255}, {10, 10, 11, 255}}},
        {0, 0.5f, {{139, 139, 140, 255}, {160, 160, 163, 255}, {5, 5, 6, 128}}},
        // The hover colour is rounded before it is lifted toward white.
        {0.5f, 0.5f, {{141, 141, 142, 255}, {171, 171, 173, 255}, {5, 5, 6, 128}}},
        {0.5f, 0, {{27, 27, 29, 255}, {87, 87, 90, 255}, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(checkbox_colors(c.th, c.tc), c.expected) << c.th << " " << c.tc;
}

TEST(CheckGlyph, StrokeGrowsWithTheRectangleAndVanishesWhenTransparent) {
    // The width is 0.16 of the side but at least 1.6: 13 gives 2.08, while 4 would give 0.64 and
    // is raised. A half transparent colour keeps the full width.
    struct {
        float size;
        Color32 color;
        float expected;
    } cases[] = {
        {10, {10, 10, 11, 255}, 1.6f},
        {13, {10, 10, 11, 255}, 2.08f},
        {16, {237, 237, 239, 255}, 2.56f},
        {4, {237, 237, 239, 255}, 1.6f},
        {10, {5, 5, 6, 128}, 1.6f},
        {16, {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(check_glyph_width({{3, 4}, {3 + c.size, 4 + c.size}}, c.color), c.expected, 1e-5) << c.size;

    // Width and height differ, so swapped axes would show: the points lie at 0.1, 0.4 and 0.92 of
    // the width and at 0.55, 0.83 and 0.2 of the height.
    const auto points = check_glyph_points({{0, 0}, {10, 20}});
    EXPECT_FLOAT_EQ(points[0].x, 1);
    EXPECT_FLOAT_EQ(points[0].y, 11);
    EXPECT_FLOAT_EQ(points[1].x, 4);
    EXPECT_FLOAT_EQ(points[1].y, 16.6f);
    EXPECT_FLOAT_EQ(points[2].x, 9.2f);
    EXPECT_FLOAT_EQ(points[2].y, 4);
}

TEST(ShortenMiddle, KeepsAThirdOfTheHeadAndTheRestOfTheTail) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    // A limit of 10 leaves 9 beside the ellipsis, 3 for the head and 6 for the tail. A limit of 2
    // leaves 1, whose third rounds down to 0, so the head is empty.
    struct {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {alphabet, 10, "abc…uvwxyz"},
        {alphabet, 1, "…"},
        {alphabet, 2, "…z"},
        {alphabet, 4, "a…yz"},
        {alphabet, 26, alphabet},
        {alphabet, 25, "abcdefgh…klmnopqrstuvwxyz"},
        {alphabet, 100, alphabet},
        {"", 1, ""},
        // Accented letters and the ellipsis are one character each.
        {"éèêëàâäîïôö", 4, "é…ôö"},
        {"éèêëàâäîïôö", 11, "éèêëàâäîïôö"},
        {"a…b…c…d…e", 5, "a…d…e"},
        {"日本語のフォルダ", 4, "日…ルダ"},
    };
    for (const auto& c : cases) EXPECT_EQ(shorten_middle(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

TEST(ShortenMiddle, TheLimitsOfTheScreensKeepTheirShares) {
    const std::string path = "C:\\Users\\Noémie\\AppData\\Local\\Programs\\Un dossier très, très long\\"
                             "encore plus profond\\et là\\Vornel";
    // Both limits below have to cut something, or there would be no ellipsis to compare.
    ASSERT_GT(count_code_points(path), 70u);
    struct {
        std::size_t limit;
        std::size_t head;
        std::size_t tail;
    } cases[] = {{64, 21, 42}, {70, 23, 46}};
    const std::size_t n = count_code_points(path);
    for (const auto& c : cases) {
        const std::string got = shorten_middle(path, c.limit);
        EXPECT_EQ(count_code_points(got), c.limit);
        // substr counts bytes, and an accented letter takes more than one in UTF-8, so the tail's
        // offset is the byte length of the characters before it.
        EXPECT_EQ(got, first_code_points(path, c.head) + "…" +
                           path.substr(first_code_points(path, n - c.tail).size()))
            << c.limit;
    }
    // One character too many: two go, the ellipsis takes their place.
    const std::string sixty_five = first_code_points(path, 65);
    const std::string cut = shorten_middle(sixty_five, 64);
    EXPECT_EQ(count_code_points(cut), 64u);
    // A head of 21 and a tail of 42 keep 63 of the 65 characters, so the tail starts after the
    // first 23.
    EXPECT_EQ(cut, first_code_points(sixty_five, 21) + "…" + sixty_five.substr(first_code_points(sixty_five, 23).size()));
}

}  // namespace
}  // namespace vornel
