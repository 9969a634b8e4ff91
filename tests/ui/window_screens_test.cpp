// The six screens drawn in real frames of a toolkit context without a window,
// with the installer's fonts and style: every text with its font, colour and
// place, the boxes and the bar, and the action each click or Enter records.
// Actions are recorded, not applied (the folder picker would wait for a
// user, Start would run the engine), except where applying one is the point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/payload.h"
#include "support/test_support.h"
#include "support/window_support.h"
#include "ui/frame.h"
#include "ui/screens.h"
#include "ui/style.h"
#include "ui/toolkit/headless.h"
#include "ui/update.h"

namespace vornel::tk {
// googletest finds this printer by the argument's namespace, so it has to stay in the one that
// declares Color32. The casts print each channel as a number; a channel of a byte type would
// otherwise go out as a raw character and make a failed colour comparison unreadable.
void PrintTo(const Color32& c, std::ostream* out) {
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace vornel::tk

namespace vornel::test {
namespace {

using tk::Align2;
using tk::Color32;
using tk::Vec2;

// The expected colours are written here as numbers and are not read from the style header, so a
// changed shade in the style makes these tests fail instead of passing along with it.
constexpr Color32 MAIN = Color32::rgb(237, 237, 239);
constexpr Color32 DIM = Color32::rgb(148, 148, 155);
constexpr Color32 FOOTER = Color32::rgb(90, 90, 97);
constexpr Color32 WARNING = Color32::rgb(230, 200, 120);
constexpr Color32 WHITE = Color32::rgb(255, 255, 255);
constexpr Color32 BOX_FILL = Color32::rgb(22, 22, 24);
constexpr Color32 BOX_BORDER = Color32::rgb(35, 35, 38);

// The two families the screens use. The name "heading" is spelled again in family_name, and the
// two have to agree, or a heading would be reported as another family.
tk::FontId body(float size) { return {size, tk::FontFamily::proportional()}; }
tk::FontId heading(float size) { return {size, tk::FontFamily::named("heading")}; }

// Turns a family into a word so that a failed comparison can be read. Two families that are
// neither of the known ones give the same word, so an expected font has to be one made by body()
// or heading().
std::string family_name(const tk::FontFamily& family) {
    if (family == tk::FontFamily::proportional()) return "body";
    if (family == tk::FontFamily::named("heading")) return "heading";
    return "another family";
}

// The panel at its fixed size, as every screen is placed by it.
constexpr float X0 = 32, Y0 = 116, RIGHT_MARGIN = 528, FOOTER_CENTRE = 348;

// Short enough to be shown whole on each screen tested with it, so the expected text is the path
// itself.
const std::wstring SHORT_DIR = L"C:\\Jeux\\Vornel";
// 77 characters long. The done screen shows it in 64 and the confirm screen in 70, with an
// ellipsis replacing the middle.
const std::wstring LONG_DIR = L"C:\\Users\\Élodie\\AppData\\Local\\Programs\\Mes outils de création préférés\\Vornel";
// 21 characters from the start, the ellipsis, then 42 from the end: 64 in all. The tail gets twice
// the share of the head, so the last folders stay readable. Characters are counted, not bytes: an
// accented letter counts once.
const std::string LONG_DIR_64 = "C:\\Users\\Élodie\\AppDa…ams\\Mes outils de création préférés\\Vornel";
// The same cut at 70: 23 characters from the start, the ellipsis, then 46 from the end.
const std::string LONG_DIR_70 = "C:\\Users\\Élodie\\AppData…rograms\\Mes outils de création préférés\\Vornel";
// For the folder row, which cuts by measured width at the end of the text, not by a count of
// characters in the middle.
const std::wstring WIDER_THAN_THE_ROW =
    L"C:\\Users\\Élodie\\AppData\\Local\\Programs\\Mes outils de création préférés pour les jeux de plateformes\\Vornel";

// The size is the embedded application's: in these test programs, the stand-in's.
std::string footer_text() {
    // The size goes through the same helpers as the application's own sizes, so this text follows
    // the payload in use; the version and the wording are fixed here and have to be edited when
    // they change.
    return fill("Version 0.1.0  ·  {} Mo  ·  sans droits administrateur", {size_text(payload_size())});
}

// Both labels serve twice: as the expected text of a row and as the text looked up to find where
// to click.
const char* DESKTOP_LABEL = "Créer un raccourci sur le bureau";
const char* ASSOCIATE_LABEL = "Ouvrir les fichiers .vornel avec Vornel";

// The words returned here are part of the expected strings of the action table, such as
// "Start(Install)".
std::string operation_name(Operation op) {
    switch (op) {
    case Operation::Install: return "Install";
    case Operation::Update: return "Update";
    case Operation::Uninstall: return "Uninstall";
    }
    // Reached only by a value outside the three enumerators. The switch has no default, so a
    // compiler that warns about unhandled enumerators can point here when an operation is added.
    return "?";
}

std::string screen_name(const Screen& s) {
    // Indexed by the position of the alternative inside the Screen variant: the names have to
    // stand in the order in which the variant lists its types, and a new screen needs its name at
    // the matching place.
    static const char* const NAMES[] = {"Install", "AlreadyInstalled", "Working", "Done", "Failed", "ConfirmUninstall"};
    return NAMES[s.index()];
}

// Makes an action a short string, so that the tables can hold expected actions as text and a
// failure prints both sides. Start and GoTo carry their argument along, as in
// "GoTo(ConfirmUninstall)", so a right action with a wrong target still fails.
std::string describe(const UiAction& action) {
    return std::visit(
        [](const auto& a) -> std::string {
            using A = std::decay_t<decltype(a)>;
            // The visitor receives a const reference, and decay strips both before the types are
            // compared. The last branch names whatever is left "Close", so a new action type needs
            // its own branch above it.
            if constexpr (std::is_same_v<A, action::None>) return "None";
            else if constexpr (std::is_same_v<A, action::Start>) return "Start(" + operation_name(a.op) + ")";
            else if constexpr (std::is_same_v<A, action::PickFolder>) return "PickFolder";
            else if constexpr (std::is_same_v<A, action::GoTo>) return "GoTo(" + screen_name(a.screen) + ")";
            else if constexpr (std::is_same_v<A, action::Launch>) return "Launch";
            else return "Close";
        },
        action);
}

// Builds the state a test starts from. Only the folder is set among the options: the rest keep
// their defaults, and the checkbox tests count on both flags being on by default. Without a
// version argument the installed version is unknown, which the already-installed screen words
// differently.
InstallerApp app_with(Screen screen, const std::wstring& dir = SHORT_DIR, bool uninstall_mode = false,
                      std::optional<std::string> installed_version = std::nullopt) {
    InstallerApp app;
    app.options.dir = dir;
    app.screen = std::move(screen);
    app.uninstall_mode = uninstall_mode;
    app.installed_version = std::move(installed_version);
    // A new report for each state, so nothing one test leaves in it reaches another.
    app.exit_report = std::make_shared<ExitReport>();
    return app;
}

// The shared state a working screen reads its step and fraction from. No worker runs in these
// tests, so the values stay as given and a frame can be checked against exact numbers.
SharedProgress progress(std::string step, float fraction) {
    return std::make_shared<PoisonableMutex<ProgressState>>(ProgressState{std::move(step), fraction, std::nullopt});
}

// The installer's fonts, read once: Inter from a fonts folder of this test's own.
const tk::FontDefinitions& installer_fonts() {
    // A function-local static: the first caller builds the definitions and later ones get the same
    // object. Each Driver needs the fonts, and this spares reading them again for each.
    static const tk::FontDefinitions fonts = [] {
        FontsFolder folder(inter_pair());
        // Keeps the process's own WINDIR, because the variable is changed below for the font
        // search. 32768 characters hold the longest value Windows allows with its terminator. A
        // length of 0 is taken as not set.
        const std::optional<std::wstring> saved = [] {
            wchar_t buffer[32768];
            const DWORD n = GetEnvironmentVariableW(L"WINDIR", buffer, 32768);
            return n > 0 ? std::optional<std::wstring>(std::wstring(buffer, n)) : std::nullopt;
        }();
        // The font search goes through WINDIR, so pointing it at the test's folder makes the
        // result independent of the fonts installed on the machine. The variable belongs to the
        // whole process and is changed for the time of this one call.
        SetEnvironmentVariableW(L"WINDIR", folder.windir.path().c_str());
        tk::FontDefinitions definitions = build_font_definitions();
        // Puts the old value back before other code can read the test's folder. A null value
        // deletes the variable, which restores the case where it was not set at the start.
        SetEnvironmentVariableW(L"WINDIR", saved ? saved->c_str() : nullptr);
        return definitions;
    }();
    return fonts;
}

// What one frame gave: the shapes and texts it painted, and the action the screen recorded while
// being drawn.
struct Frame {
    tk::FrameRecord record;
    UiAction action;
};

// The installer window's state drawn frame by frame, as the window would draw
// it, with each frame's action handed back instead of applied.
class Driver {
public:
    // Fonts, theme and styles are set before the first frame, since that frame is what settles the
    // font sizes. A test that needs an exact animation state has to set it after construction,
    // because this frame already advances the progress bar.
    explicit Driver(InstallerApp state, float scale = 1) : app(std::move(state)), ctx(tk::create_headless_context(scale)) {
        ctx->set_fonts(installer_fonts());
        ctx->set_theme_preference(tk::ThemePreference::Dark);
        tweak_styles(*ctx);
        // The window's first frame, before any input: it learns which font
        // sizes the screen uses, and the window does not show it.
        frame({});
    }

    // Draws the screen inside the central panel, as one frame with the given input. The inner
    // function runs before run_headless_frame returns, so the action is filled in by then.
    // Although actions are only handed back, drawing does write to the state directly: checkbox
    // flags and the bar's shown fraction change here.
    Frame frame(const tk::HeadlessInput& input) {
        Frame f;
        f.record = tk::run_headless_frame(*ctx, input, [&](tk::Context& c) {
            tk::central_panel(c, tk::PanelFrame{PANEL_FILL},
                              [&](tk::Area& area, tk::Rect rect) { f.action = draw_and_record(app, area, rect); });
        });
        return f;
    }

    // Any frame after the first is drawn with the fonts it asks for.
    Frame look(const tk::HeadlessInput& input = {}) {
        // The check is not fatal, so the frame is still returned and the caller's own comparisons
        // also report.
        Frame f = frame(input);
        EXPECT_FALSE(f.record.fonts_missed);
        return f;
    }

    // A press and its release at one place; Enter, if asked, in the frame of the release.
    Frame click(Vec2 at, bool enter = false) {
        // A click takes two frames. The pointer stays at one place in both, and the first must
        // record nothing, so an action found in the second is due to the release or to Enter.
        const Frame press = look({.pointer = at, .primary_down = true});
        EXPECT_EQ(describe(press.action), "None") << "a press alone records nothing";
        // Leaving out primary_down is what releases the button. With Enter in the same frame the
        // screen gets two triggers at once, which lets a test see which of them wins.
        return look({.pointer = at, .enter = enter});
    }

    // Public, so that a test can read the flags and the screen after a frame, or set the shown
    // fraction between two frames.
    InstallerApp app;
    std::unique_ptr<tk::Context> ctx;
};

// --- Looking at a frame ----------------------------------------------------------------

std::vector<std::string> texts_of(const tk::FrameRecord& r) {
    // Keeps the order in which the texts were painted, which expect_texts then compares as a
    // whole.
    std::vector<std::string> texts;
    for (const tk::PaintedText& t : r.texts) texts.push_back(t.text);
    return texts;
}

// Gives the first text that matches exactly, or null. Callers tell texts apart by their content,
// so a screen that painted the same words twice would have only the first of them checked.
const tk::PaintedText* find_text(const tk::FrameRecord& r, std::string_view text) {
    for (const tk::PaintedText& t : r.texts)
        if (t.text == text) return &t;
    return nullptr;
}

// Texts, rectangles and lines share one numbering by painting order. Looking up a number here
// therefore gives null when that place belongs to a text or a line, which is how a test shows that
// no rectangle lies under a label.
const tk::PaintedRect* rect_painted_at(const tk::FrameRecord& r, std::size_t order) {
    for (const tk::PaintedRect& rect : r.rects)
        if (rect.order == order) return &rect;
    return nullptr;
}

// Works back from a painted text's corner and size to the point it was anchored by. With a left
// edge of 100 and a width of 40, the horizontal result is 100 for Min, 120 for Center and 140 for
// Max; the vertical one follows the same rule.
Vec2 point_of(const tk::PaintedText& t, Align2 anchor) {
    const auto pick = [](float min, float size, tk::Align a) {
        return a == tk::Align::Min ? min : a == tk::Align::Center ? min + size / 2 : min + size;
    };
    return {pick(t.top_left.x, t.size.x, anchor.x), pick(t.top_left.y, t.size.y, anchor.y)};
}

// Where to click a label. A missing text is reported without a fatal assertion, which googletest
// allows only in functions returning void.
Vec2 centre_of(const tk::FrameRecord& r, std::string_view text) {
    const tk::PaintedText* t = find_text(r, text);
    EXPECT_TRUE(t) << "no text " << text;
    // The fallback lies outside the 560 × 380 panel, so the click that follows hits nothing and
    // the test goes on to fail on its action too.
    return t ? point_of(*t, Align2::CENTER_CENTER) : Vec2{-100, -100};
}

// One line of a screen's expected contents. The last three fields have defaults, so a text on one
// row that is placed by its top left corner needs only its words, font, colour and place.
struct ExpectedText {
    std::string text;
    tk::FontId font;
    Color32 color;
    Align2 anchor = Align2::LEFT_TOP;  // this point of the painted text...
    std::optional<Vec2> at;            // ...lies here; none: checked apart
    float wrap = 0;                    // 0: one row
};

// Exactly these texts in this order, each in its font and colour, at its place.
void expect_texts(const tk::FrameRecord& r, const std::vector<ExpectedText>& wanted_texts) {
    // The full list of words is compared first, so a missing, extra or reordered text shows up
    // with both lists printed. Fonts and places are compared afterwards, text by text.
    std::vector<std::string> wanted;
    for (const ExpectedText& s : wanted_texts) wanted.push_back(s.text);
    EXPECT_EQ(texts_of(r), wanted);
    for (const ExpectedText& s : wanted_texts) {
        const tk::PaintedText* t = find_text(r, s.text);
        // Already reported by the comparison of the lists; skipping it lets the remaining texts be
        // checked.
        if (!t) continue;
        SCOPED_TRACE(s.text);
        EXPECT_EQ(family_name(t->font.family), family_name(s.font.family));
        EXPECT_FLOAT_EQ(t->font.size, s.font.size);
        EXPECT_EQ(t->color, s.color);
        // The wrap width is compared even for a text on one row, where it has to be 0: a short
        // text that was given a width to wrap at would look the same but fail here.
        EXPECT_NEAR(t->wrap_width, s.wrap, 1e-3);
        // The painted text is measured at the anchor the screen is expected to use. A
        // right-aligned percentage is thus checked at its right edge, whatever its width in this
        // font.
        if (s.at) {
            const Vec2 p = point_of(*t, s.anchor);
            EXPECT_NEAR(p.x, s.at->x, 1e-3);
            EXPECT_NEAR(p.y, s.at->y, 1e-3);
        }
    }
}

// Starts 18 to the right of the header's tile, whose right edge is at 80.
ExpectedText title(std::string text) { return {std::move(text), heading(21), MAIN, Align2::LEFT_TOP, Vec2{98, 35}}; }
// Wraps at 430, which from 98 ends at 528, the right margin.
ExpectedText subtitle(std::string text) { return {std::move(text), body(13.5f), DIM, Align2::LEFT_TOP, Vec2{98, 64}, 430}; }
// The label is checked at the middle of its left edge, 28 in from the row's start and 11 below its
// top. For the first row, at Y0 + 82 = 198, that is the point (60, 209).
ExpectedText checkbox_label(const char* text, float row_y) {
    return {text, body(13.5f), MAIN, Align2::LEFT_CENTER, Vec2{X0 + 28, row_y + 11}};
}
// The place is left out because it depends on the measured widths of this label and of the buttons
// to its right; expect_footer_buttons works it out.
ExpectedText footer_button_label(std::string text, Color32 color) {
    return {std::move(text), heading(13), color, Align2::LEFT_TOP, std::nullopt};
}

// A footer button at rest: its label colour, and what its rectangle shows.
struct ExpectedButton {
    std::string label;
    Color32 label_color;
    std::optional<Color32> fill;  // none: no rectangle painted at rest
    // Compared only when there is a fill; none then means an outline of width 0.
    std::optional<Color32> stroke;
};
const Color32 PRIMARY_LABEL{10, 10, 11, 255};
ExpectedButton primary(std::string label) { return {std::move(label), PRIMARY_LABEL, WHITE, std::nullopt}; }
// Unlike the primary button it has an outline, and its label takes the main text colour.
ExpectedButton secondary(std::string label) { return {std::move(label), MAIN, BOX_FILL, Color32::rgb(64, 64, 70)}; }
// Fill and outline are translucent here. The four numbers are the colour as painted, alpha
// included, and are compared as they stand.
ExpectedButton danger(std::string label) {
    return {std::move(label), Color32::rgb(240, 120, 124), Color32{23, 7, 8, 26}, Color32{160, 50, 54, 179}};
}

// The buttons from the right margin leftwards, each 34 high on the footer
// centre, as wide as its label plus 32, with 10 between them.
void expect_footer_buttons(const tk::FrameRecord& r, const std::vector<ExpectedButton>& buttons) {
    // The right edge of the next button. A label 60 wide makes a button 92 wide: it lies from 436
    // to 528 with its centre at 482, and the cursor then moves to 426 for the following one. The
    // list has to be given from right to left.
    float cursor = RIGHT_MARGIN;
    for (const ExpectedButton& b : buttons) {
        SCOPED_TRACE(b.label);
        const tk::PaintedText* label = find_text(r, b.label);
        // A fatal failure here leaves this helper, not the test that called it. The later buttons
        // are skipped, since their places cannot be worked out without this width.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->color, b.label_color);
        const float width = label->size.x + 32;
        const Vec2 centre = point_of(*label, Align2::CENTER_CENTER);
        EXPECT_NEAR(centre.x, cursor - width / 2, 1e-3);
        EXPECT_NEAR(centre.y, FOOTER_CENTRE, 1e-3);
        // A button paints its rectangle directly before its label, so the shape one place earlier
        // has to be that rectangle. The test for 0 keeps the unsigned subtraction from wrapping
        // round to a huge number.
        const tk::PaintedRect* rect = label->order > 0 ? rect_painted_at(r, label->order - 1) : nullptr;
        if (b.fill) {
            ASSERT_TRUE(rect);
            // 17 on both sides of the footer centre gives the height of 34, from 331 to 365.
            EXPECT_EQ(rect->rect, (tk::Rect{{cursor - width, FOOTER_CENTRE - 17}, {cursor, FOOTER_CENTRE + 17}}));
            EXPECT_EQ(rect->rounding, 7);
            EXPECT_EQ(rect->fill, *b.fill);
            EXPECT_EQ(rect->stroke.width, b.stroke ? 1 : 0);
            if (b.stroke) EXPECT_EQ(rect->stroke.color, *b.stroke);
        } else {
            EXPECT_FALSE(rect);
        }
        cursor -= width + 10;
    }
}

// --- The frame and the screens' contents ----------------------------------------------

TEST(ScreenFrame, TheFooterBandLineAndHeaderTileComeFirstOnEveryScreen) {
    // One value of each screen, with the simplest contents. The frame does not depend on them, so
    // empty warnings and an empty step will do.
    const Screen screens[] = {screen::Install{},
                              screen::AlreadyInstalled{},
                              screen::Working{Operation::Install, 0, progress("", 0)},
                              screen::Done{Operation::Install, {}},
                              screen::Failed{Operation::Install, UserMessage{"x"}},
                              screen::ConfirmUninstall{}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(screen_name(s));
        Driver d(app_with(s));
        const tk::FrameRecord r = d.look().record;
        // The indexes below need these three. Their positions are checked as well as their looks,
        // so a screen that painted something of its own first would fail.
        ASSERT_GE(r.rects.size(), 3u);
        // The panel's fill, the footer band, then the header's tile.
        EXPECT_EQ(r.rects[0].rect, (tk::Rect{{0, 0}, {560, 380}}));
        EXPECT_EQ(r.rects[0].fill, Color32::rgb(15, 15, 16));
        // The band takes the lowest 64 of the 380, which puts its middle at 348, the footer centre
        // used for texts and buttons.
        EXPECT_EQ(r.rects[1].rect, (tk::Rect{{0, 316}, {560, 380}}));
        EXPECT_EQ(r.rects[1].fill, Color32::rgb(9, 9, 10));
        EXPECT_EQ(r.rects[1].rounding, 0);
        EXPECT_EQ(r.rects[1].stroke.width, 0);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines[0].points, (std::vector<Vec2>{{0, 316.5f}, {560, 316.5f}}));
        EXPECT_EQ(r.lines[0].stroke.width, 1);
        EXPECT_EQ(r.lines[0].stroke.color, BOX_BORDER);
        EXPECT_EQ(r.rects[2].rect, (tk::Rect{{32, 34}, {80, 82}}));
        EXPECT_EQ(r.rects[2].rounding, 11);
        EXPECT_EQ(r.rects[2].fill, Color32::rgb(9, 9, 10));
        EXPECT_EQ(r.rects[2].stroke.color, Color32::rgb(64, 64, 70));
        // Later shapes cover earlier ones: the line has to come after the band to be seen on its
        // top edge.
        EXPECT_LT(r.rects[1].order, r.lines[0].order);
        EXPECT_LT(r.lines[0].order, r.rects[2].order);
        ASSERT_FALSE(r.texts.empty());
        EXPECT_EQ(r.texts[0].font.size, 21);  // the title before any other text
    }
}

TEST(InstallScreen, TextsFontsColoursAndPlacesAtEachScale) {
    // The expected places are the same at both scales because the toolkit lays out in points, not
    // pixels. At 1.5 a place rounded for the pixel grid in the wrong way would miss the tolerance.
    for (const float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        Driver d(app_with(screen::Install{}), scale);
        const tk::FrameRecord r = d.look().record;
        // The list follows the painting order. "Changer…" comes before the folder although it
        // stands to its right, because the folder's text may only run as far as the button allows.
        expect_texts(r, {
                            title("Installer Vornel"),
                            subtitle("L'atelier pour créer ton metroidvania, sans code."),
                            {"Dossier d'installation", body(12), DIM, Align2::LEFT_TOP, Vec2{X0, Y0}},
                            // The small button of the folder row: 7 from the row's end, its label 12 inside.
                            {"Changer…", body(12.5f), MAIN, Align2::RIGHT_CENTER, Vec2{X0 + 496 - 7 - 12, Y0 + 41}},
                            {"C:\\Jeux\\Vornel", body(13), MAIN, Align2::LEFT_CENTER, Vec2{X0 + 40, Y0 + 41}},
                            checkbox_label(DESKTOP_LABEL, Y0 + 82),
                            checkbox_label(ASSOCIATE_LABEL, Y0 + 114),
                            {footer_text(), body(12), FOOTER, Align2::LEFT_CENTER, Vec2{X0, FOOTER_CENTRE}},
                            footer_button_label("Installer", PRIMARY_LABEL),
                        });
        expect_footer_buttons(r, {primary("Installer")});
        // The folder row's box, 42 high.
        const auto row = std::find_if(r.rects.begin(), r.rects.end(), [](const tk::PaintedRect& p) {
            return p.rect == tk::Rect{{X0, Y0 + 20}, {X0 + 496, Y0 + 62}};
        });
        // The box is searched for by its rectangle, so the test does not depend on how many shapes
        // precede it. This assertion has to come before the iterator is used.
        ASSERT_NE(row, r.rects.end());
        EXPECT_EQ(row->rounding, 8);
        EXPECT_EQ(row->fill, BOX_FILL);
        EXPECT_EQ(row->stroke.color, BOX_BORDER);
    }
}

TEST(InstallScreen, ALongFolderIsCutAtItsEndBeforeTheButtonOrTheRowsEnd) {
    // The two screens that show the folder row: with the button, the limit comes from the button's
    // place and the offset is not decisive; without it, the limit is 14 before the row's end.
    struct {
        Screen screen;
        float right_limit_offset;  // the text's limit, left of the row's end
    } cases[] = {{screen::Install{}, 0}, {screen::AlreadyInstalled{}, 14}};
    for (auto& c : cases) {
        SCOPED_TRACE(screen_name(c.screen));
        Driver d(app_with(c.screen, WIDER_THAN_THE_ROW));
        const tk::FrameRecord r = d.look().record;
        // Found by its position because the cut text is not known in advance. On the install
        // screen it follows the title, the subtitle, the row's caption and "Changer…", so it is
        // number 4; without the button it is number 3.
        const tk::PaintedText& path = r.texts[std::holds_alternative<screen::Install>(c.screen) ? 4 : 3];
        ASSERT_GT(path.text.size(), 3u);
        // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and the length
        // asserted above.
        EXPECT_EQ(path.text.substr(path.text.size() - 3), "…");
        // What precedes the ellipsis has to be the beginning of the full path. A search with rfind
        // from position 0 can match only there, so a result of 0 means it is a prefix. Both sides
        // are UTF-8, and a cut in the middle of an accented letter would leave an ellipsis after
        // half a character.
        EXPECT_EQ(narrow(WIDER_THAN_THE_ROW).rfind(path.text.substr(0, path.text.size() - 3), 0), 0u) << path.text;
        EXPECT_NEAR(path.top_left.x, X0 + 40, 1e-3);
        float limit = X0 + 496 - c.right_limit_offset;
        // Where the button is present, the limit is taken from its painted label: 12 of padding
        // back to the button's edge, then a gap of 10. Without it the limit is 32 + 496 - 14 =
        // 514.
        if (const tk::PaintedText* change = find_text(r, "Changer…")) limit = change->top_left.x - 12 - 10;
        EXPECT_LE(path.top_left.x + path.size.x, limit);
        // The lower bound keeps a cut that is far too early from passing: a path reduced to its
        // first letters would also lie before the limit.
        EXPECT_GT(path.top_left.x + path.size.x, limit - 20);  // cut at the last character that fits
    }
}

TEST(AlreadyInstalledScreen, TheSubtitleAndPrimaryLabelFollowTheInstalledVersion) {
    // An unknown version, the installer's own, and an older one. Only an equal version turns the
    // button into a repair; the unknown one is offered as an update without naming what is there.
    struct {
        std::optional<std::string> version;
        const char* subtitle;
        const char* primary_label;
    } cases[] = {
        {std::nullopt, "Mets-le à jour vers la version 0.1.0, ou désinstalle-le.", "Mettre à jour"},
        {"0.1.0", "La version 0.1.0 est déjà là : réinstalle-la pour la réparer.", "Réinstaller"},
        {"0.0.9", "La version 0.0.9 est installée. Mets-la à jour vers la 0.1.0, ou désinstalle-la.", "Mettre à jour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or("(none)"));
        Driver d(app_with(screen::AlreadyInstalled{}, SHORT_DIR, false, c.version));
        const tk::FrameRecord r = d.look().record;
        expect_texts(r, {
                            title("Vornel est déjà installé"),
                            subtitle(c.subtitle),
                            {"Installé dans", body(12), DIM, Align2::LEFT_TOP, Vec2{X0, Y0}},
                            // Without the button the folder text has the row to itself.
                            {"C:\\Jeux\\Vornel", body(13), MAIN, Align2::LEFT_CENTER, Vec2{X0 + 40, Y0 + 41}},
                            checkbox_label(DESKTOP_LABEL, Y0 + 82),
                            checkbox_label(ASSOCIATE_LABEL, Y0 + 114),
                            footer_button_label(c.primary_label, PRIMARY_LABEL),
                            // The ghost button's left edge on x0: its label 16 inside.
                            {"Désinstaller", heading(13), DIM, Align2::LEFT_CENTER, Vec2{X0 + 16, FOOTER_CENTRE}},
                        });
        expect_footer_buttons(r, {primary(c.primary_label)});
        // At rest the ghost button paints its label alone.
        const tk::PaintedText* ghost = find_text(r, "Désinstaller");
        ASSERT_TRUE(ghost);
        // The shape before the label is not a rectangle, so the button has no background until the
        // pointer is on it.
        EXPECT_FALSE(rect_painted_at(r, ghost->order - 1));
        // An exact count, so a background painted elsewhere for the ghost button would show up
        // too.
        EXPECT_EQ(r.rects.size(), 7u);  // panel, band, tile, folder row, two boxes, the primary button
    }
}

TEST(WorkingScreen, TitlesStepPercentageBarAndFooter) {
    for (const auto& [op, name] : {std::pair{Operation::Install, "Installation en cours…"},
                                   std::pair{Operation::Update, "Mise à jour en cours…"},
                                   std::pair{Operation::Uninstall, "Désinstallation en cours…"}}) {
        SCOPED_TRACE(name);
        Driver d(app_with(screen::Working{op, 0, progress("Création des raccourcis…", 0.62f)}));
        // Puts the bar at its target. The Driver's first frame has already moved it part of the
        // way from 0, and the exact width below needs a bar that no longer moves during the two
        // frames of the click.
        std::get<screen::Working>(d.app.screen).shown_fraction = 0.62f;
        // Enter and a click on the footer change nothing: the screen has no buttons.
        const Frame f = d.click({X0 + 40, FOOTER_CENTRE}, true);
        EXPECT_EQ(describe(f.action), "None");
        const tk::FrameRecord& r = f.record;
        expect_texts(r, {
                            title(name),
                            subtitle("Ça ne prend que quelques secondes."),
                            {"Création des raccourcis…", body(13), DIM, Align2::LEFT_BOTTOM, Vec2{X0, 140}},
                            {"62 %", heading(13), MAIN, Align2::RIGHT_BOTTOM, Vec2{RIGHT_MARGIN, 140}},
                            {"Ne ferme pas cette fenêtre.", body(12), FOOTER, Align2::LEFT_CENTER, Vec2{X0, FOOTER_CENTRE}},
                        });
        // Exactly five: a sixth rectangle would mean a button, which this screen must not have
        // while the engine is at work.
        ASSERT_EQ(r.rects.size(), 5u);  // panel, band, tile, track, fill
        EXPECT_EQ(r.rects[3].rect, (tk::Rect{{X0, 152}, {RIGHT_MARGIN, 158}}));
        EXPECT_EQ(r.rects[3].rounding, 3);
        EXPECT_EQ(r.rects[3].fill, Color32::rgb(31, 31, 34));
        // 496 × 0.62 = 307.52, so the fill ends at 339.52. The track keeps the full width beneath
        // it.
        EXPECT_EQ(r.rects[4].rect, (tk::Rect{{X0, 152}, {X0 + 496 * 0.62f, 158}}));
        EXPECT_EQ(r.rects[4].rounding, 3);
        EXPECT_EQ(r.rects[4].fill, WHITE);
        EXPECT_TRUE(r.repaint_requested);  // the bar moves on without input
    }
}

TEST(WorkingScreen, TheBarFillIsPaintedOnlyWiderThanHalfAPixel) {
    // The bar advances by 1.4 of its length per second, so 0.5 px is reached after 0.5 / (496 ×
    // 1.4), about 0.00072 s. The table lies on both sides of that: 0.0007 gives 0.486 and no fill,
    // 0.001 gives 0.694 and a fill.
    struct {
        float stable_dt;  // from an empty bar: the fill is 496 × 1.4 × dt wide
        bool painted;
    } cases[] = {{0.0001f, false}, {0.0005f, false}, {0.0007f, false}, {0.001f, true}, {0.01f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stable_dt);
        Driver d(app_with(screen::Working{Operation::Install, 0, progress("Préparation…", 0.5f)}));
        auto& working = std::get<screen::Working>(d.app.screen);
        // Undoes the step made by the Driver's first frame, so that the width depends on the one
        // frame time given below. The reference points into the Driver's own state, and the same
        // variable holds the new fraction after the frame.
        working.shown_fraction = 0;
        const tk::FrameRecord r = d.look({.stable_dt = c.stable_dt}).record;
        const float width = 496 * working.shown_fraction;
        // Checks the table against the fraction really reached. If the bar's speed changed, this
        // line would fail and show that the frame times need new values, before the count of
        // rectangles is blamed.
        EXPECT_EQ(width > 0.5f, c.painted) << width;
        ASSERT_EQ(r.rects.size(), c.painted ? 5u : 4u);
        if (c.painted) EXPECT_NEAR(r.rects[4].rect.width(), width, 1e-4);
    }
}

TEST(DoneScreen, ResultBoxWarningsAndButtonsByOperation) {
    // The second one is long enough to wrap, which moves the third down. The last two are there to
    // be left out.
    const std::vector<std::string> five = {
        "Le raccourci du bureau n'a pas pu être créé : accès refusé.",
        "L'inscription dans la liste des programmes installés n'a pas pu être écrite, parce que la clé du registre "
        "est verrouillée par un autre programme ; Vornel fonctionne quand même.",
        "Le type de fichier .vornel n'a pas pu être associé.",
        "quatrième avertissement",
        "cinquième avertissement",
    };
    // Each operation without a warning, with one, and with more than the screen has room for.
    // Titles and subtitles depend on the operation alone.
    struct {
        Operation op;
        std::size_t warnings;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {Operation::Install, 0, "Vornel est installé", "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Install, 1, "Vornel est installé", "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Install, 5, "Vornel est installé", "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Update, 0, "Vornel est à jour", "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Update, 1, "Vornel est à jour", "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Update, 5, "Vornel est à jour", "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Uninstall, 0, "Vornel a été désinstallé", "Merci de l'avoir essayé ! Tes projets n'ont pas été touchés."},
        {Operation::Uninstall, 1, "Vornel a été désinstallé", "Merci de l'avoir essayé ! Tes projets n'ont pas été touchés."},
        {Operation::Uninstall, 5, "Vornel a été désinstallé", "Merci de l'avoir essayé ! Tes projets n'ont pas été touchés."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(operation_name(c.op) + " with " + std::to_string(c.warnings) + " warnings");
        // The first so many of the five, in their order.
        const std::vector<std::string> warnings(five.begin(), five.begin() + c.warnings);
        Driver d(app_with(screen::Done{c.op, warnings}, LONG_DIR));
        const tk::FrameRecord r = d.look().record;
        // An uninstall leaves nothing to launch and no folder to show, so its box has fixed words
        // and its footer has one button.
        const bool uninstalled = c.op == Operation::Uninstall;

        std::vector<ExpectedText> wanted_texts = {
            title(c.title),
            subtitle(c.subtitle),
            {uninstalled ? "Tout est propre" : "Vornel 0.1.0 installé dans", heading(13), MAIN, Align2::LEFT_TOP,
             Vec2{X0 + 52, Y0 + 11}},
            {uninstalled ? "Le dossier, les raccourcis et l'inscription dans Windows ont été retirés." : LONG_DIR_64,
             body(12.5f), DIM, Align2::LEFT_TOP, Vec2{X0 + 52, Y0 + 30}},
        };
        // At most three warnings are drawn. Since expect_texts compares the whole list, the fourth
        // and fifth appearing anywhere would fail.
        const std::size_t shown = std::min<std::size_t>(c.warnings, 3);
        // The place is left open because it depends on the heights of the warnings above; the loop
        // further down follows them.
        for (std::size_t i = 0; i < shown; ++i) wanted_texts.push_back({five[i], body(12.5f), WARNING, Align2::LEFT_TOP, std::nullopt, 472});
        if (uninstalled) {
            wanted_texts.push_back(footer_button_label("Fermer", PRIMARY_LABEL));
        } else {
            wanted_texts.push_back(footer_button_label("Lancer Vornel", PRIMARY_LABEL));
            wanted_texts.push_back(footer_button_label("Fermer", MAIN));
        }
        expect_texts(r, wanted_texts);
        if (uninstalled) expect_footer_buttons(r, {primary("Fermer")});
        else expect_footer_buttons(r, {primary("Lancer Vornel"), secondary("Fermer")});

        // The result box with its white disc.
        const auto box = std::find_if(r.rects.begin(), r.rects.end(), [](const tk::PaintedRect& p) {
            return p.rect == tk::Rect{{X0, Y0}, {X0 + 496, Y0 + 58}};
        });
        ASSERT_NE(box, r.rects.end());
        EXPECT_EQ(box->rounding, 8);
        EXPECT_EQ(box->fill, BOX_FILL);
        EXPECT_EQ(box->stroke.color, BOX_BORDER);
        ASSERT_GE(r.circles.size(), 1u);
        // Halfway down the box: 29 of its height of 58.
        EXPECT_EQ(r.circles[0].center, (Vec2{X0 + 28, Y0 + 29}));
        EXPECT_EQ(r.circles[0].radius, 12);
        EXPECT_EQ(r.circles[0].fill, WHITE);

        // One warning glyph (its dot) per drawn warning, each warning 8 below the previous one's text.
        ASSERT_EQ(r.circles.size(), 1 + shown);
        // The box ends at Y0 + 58 = 174, and the first warning starts 16 below it, at 190.
        float y = Y0 + 74;
        for (std::size_t i = 0; i < shown; ++i) {
            SCOPED_TRACE(five[i]);
            EXPECT_EQ(r.circles[1 + i].fill, WARNING);
            EXPECT_NEAR(r.circles[1 + i].center.x, X0 + 7, 1e-3);
            // The glyph is 14 in size and starts 1 below the top of the text, with its dot at 0.8
            // of its height. For the first warning that is 190 + 1 + 11.2 = 202.2.
            EXPECT_NEAR(r.circles[1 + i].center.y, y + 1 + 0.8f * 14, 1e-3);
            const tk::PaintedText* text = find_text(r, five[i]);
            ASSERT_TRUE(text);
            EXPECT_NEAR(text->top_left.x, X0 + 22, 1e-3);
            EXPECT_NEAR(text->top_left.y, y, 1e-3);
            // Uses the measured height, so a warning that wraps to two rows pushes the next one
            // down by two.
            y += text->size.y + 8;
        }
        // The long warning is the second, so it is drawn only in the cases with five. A row is at
        // least as high as its font size, so twice 12.5 proves that there are two.
        if (c.warnings == 5) {
            const tk::PaintedText* wrapped = find_text(r, five[1]);
            ASSERT_TRUE(wrapped);
            EXPECT_GE(wrapped->size.y, 2 * 12.5f);  // wrapped, nothing cut
            EXPECT_LE(wrapped->size.x, 472);
        }
    }
}

TEST(DoneScreen, AnEmptyWarningKeepsItsGlyphAndPaintsNoText) {
    // The empty warning comes first, so the place of the second shows how much room it took.
    Driver d(app_with(screen::Done{Operation::Install, {"", "Le type de fichier .vornel n'a pas pu être associé."}}));
    const tk::FrameRecord r = d.look().record;
    EXPECT_EQ(r.circles.size(), 3u);  // the disc and two glyphs
    const std::vector<std::string> texts = texts_of(r);
    // The toolkit records no text for an empty string; the glyph alone shows that there was a
    // warning.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 0);
    const tk::PaintedText* second = find_text(r, "Le type de fichier .vornel n'a pas pu être associé.");
    ASSERT_TRUE(second);
    // The gap of 8 is kept even after an empty warning: the second starts at 116 + 74 + 8 = 198 or
    // lower, and its glyph still goes with it.
    EXPECT_GE(second->top_left.y, Y0 + 74 + 8);
    EXPECT_NEAR(r.circles[2].center.y, second->top_left.y + 1 + 0.8f * 14, 1e-3);
}

TEST(FailedScreen, TheMessageBoxGrowsWithItsWrappedLines) {
    const std::string long_message =
        "Impossible d'écrire C:\\Users\\Élodie\\AppData\\Local\\Programs\\Vornel\\Vornel.exe : le fichier est "
        "utilisé par un autre programme (un lanceur de jeux, un antivirus ou Vornel lui-même). Ferme ce programme, "
        "puis réessaie.";
    // One row, several rows and no message at all: the first and last have to give the smallest
    // box, the middle one a box that has grown.
    struct {
        Operation op;
        std::string message;
        const char* title;
    } cases[] = {
        {Operation::Install, "Accès refusé.", "L'installation n'a pas abouti"},
        {Operation::Update, long_message, "La mise à jour n'a pas abouti"},
        {Operation::Uninstall, "", "La désinstallation n'a pas abouti"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Driver d(app_with(screen::Failed{c.op, UserMessage{c.message}}));
        const tk::FrameRecord r = d.look().record;
        std::vector<ExpectedText> wanted_texts = {title(c.title), subtitle("Rien de grave : corrige le problème ci-dessous, puis réessaie.")};
        // With an empty message the box stays but no text is recorded, so none is expected. At 48
        // from the left the text leaves 12 free before the box's right edge: 48 + 436 = 484 of
        // 496.
        if (!c.message.empty()) wanted_texts.push_back({c.message, body(13), MAIN, Align2::LEFT_TOP, Vec2{X0 + 48, Y0 + 16}, 436});
        wanted_texts.push_back(footer_button_label("Réessayer", PRIMARY_LABEL));
        wanted_texts.push_back(footer_button_label("Fermer", MAIN));
        expect_texts(r, wanted_texts);
        expect_footer_buttons(r, {primary("Réessayer"), secondary("Fermer")});

        // Null for the empty message. It is used only in the branch for the long one, which
        // asserts it first.
        const tk::PaintedText* message = find_text(r, c.message);
        float height = 58;
        if (c.message == long_message) {
            ASSERT_TRUE(message);
            EXPECT_GE(message->size.y, 3 * 13.0f);
            // 16 above the text and 16 below. The smallest box of 58 therefore holds a text up to
            // 26 high; one of 48 would need a box of 80.
            height = message->size.y + 32;
            EXPECT_GT(height, 58);
        }
        ASSERT_GE(r.rects.size(), 4u);
        EXPECT_EQ(r.rects[3].rect, (tk::Rect{{X0, Y0}, {X0 + 496, Y0 + height}}));
        EXPECT_EQ(r.rects[3].rounding, 8);
        EXPECT_EQ(r.rects[3].fill, (Color32{18, 6, 6, 20}));
        EXPECT_EQ(r.rects[3].stroke.color, (Color32{115, 36, 39, 128}));
        ASSERT_EQ(r.circles.size(), 1u);  // the glyph's dot
        EXPECT_EQ(r.circles[0].fill, Color32::rgb(229, 72, 77));
        EXPECT_NEAR(r.circles[0].center.x, X0 + 26, 1e-3);
        // A glyph of 18 that starts level with the text, its dot at 0.8 of the height: 116 + 16 +
        // 14.4 = 146.4.
        EXPECT_NEAR(r.circles[0].center.y, Y0 + 16 + 0.8f * 18, 1e-3);
    }
}

TEST(ConfirmUninstallScreen, TheSameContentInAndOutOfUninstallMode) {
    // The mode changes only what "Annuler" does, which the action tests cover. What is drawn has
    // to be the same, down to the buttons.
    for (const bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "uninstall mode" : "from the already-installed screen");
        Driver d(app_with(screen::ConfirmUninstall{}, LONG_DIR, mode));
        const tk::FrameRecord r = d.look().record;
        expect_texts(r, {
                            title("Désinstaller Vornel"),
                            subtitle("Vornel va être retiré de ton ordinateur."),
                            {"Retirés", heading(13), MAIN, Align2::LEFT_TOP, Vec2{X0 + 44, Y0 + 14}},
                            {"L'application, ses raccourcis et son inscription dans Windows.", body(12.5f), DIM,
                             Align2::LEFT_TOP, Vec2{X0 + 44, Y0 + 33}, 436},
                            {"Conservés", heading(13), MAIN, Align2::LEFT_TOP, Vec2{X0 + 44, Y0 + 66}},
                            {"Tes projets (Documents\\Vornel), tes jeux exportés et tes réglages.", body(12.5f), DIM,
                             Align2::LEFT_TOP, Vec2{X0 + 44, Y0 + 85}, 436},
                            {LONG_DIR_70, body(12.5f), FOOTER, Align2::LEFT_TOP, Vec2{X0 + 24, Y0 + 136}},
                            footer_button_label("Désinstaller", Color32::rgb(240, 120, 124)),
                            footer_button_label("Annuler", MAIN),
                        });
        expect_footer_buttons(r, {danger("Désinstaller"), secondary("Annuler")});
        ASSERT_GE(r.rects.size(), 4u);
        // The folder's path stands below this box, 18 under its lower edge: 136 - 118.
        EXPECT_EQ(r.rects[3].rect, (tk::Rect{{X0, Y0}, {X0 + 496, Y0 + 118}}));
        EXPECT_EQ(r.rects[3].fill, BOX_FILL);
        EXPECT_EQ(r.rects[3].stroke.color, BOX_BORDER);
    }
}

// --- What clicks and Enter record ------------------------------------------------------

TEST(ScreenActions, EachClickAndEnterRecordsItsAction) {
    // The table below keeps a pointer to these characters, so the string needs a name and has to
    // live as long as the table.
    const std::string footer = footer_text();
    const auto install = [] { return app_with(screen::Install{}); };
    const auto reinstall = [] { return app_with(screen::AlreadyInstalled{}, SHORT_DIR, false, "0.1.0"); };
    const auto update = [] { return app_with(screen::AlreadyInstalled{}); };
    const auto working = [] { return app_with(screen::Working{Operation::Update, 0, progress("", 0.5f)}); };
    // The inner function keeps the operation by value: it runs later, from the table, when the
    // outer parameter no longer exists.
    const auto done = [](Operation op) { return [op] { return app_with(screen::Done{op, {}}); }; };
    const auto failed = [](Operation op) { return [op] { return app_with(screen::Failed{op, UserMessage{"x"}}); }; };
    const auto confirm = [](bool mode) { return [mode] { return app_with(screen::ConfirmUninstall{}, SHORT_DIR, mode); }; };
    // Enter stands for the primary button. When a click on another button falls in the same frame,
    // that button wins, except for "Changer…": there Enter still starts the installation. The
    // cases named "Enter with" fix this order, which a change in how a screen sets its action
    // could reverse unnoticed.
    struct {
        const char* name;
        // A function rather than a state, so each case starts from one built afresh.
        std::function<InstallerApp()> make;
        const char* click;  // the label clicked; none: no click
        bool enter;         // Enter in the frame of the click
        const char* expected;
    } cases[] = {
        {"install: button", install, "Installer", false, "Start(Install)"},
        {"install: Enter", install, nullptr, true, "Start(Install)"},
        {"install: change", install, "Changer…", false, "PickFolder"},
        {"install: Enter with change", install, "Changer…", true, "Start(Install)"},
        {"install: the footer text", install, footer.c_str(), false, "None"},
        {"reinstall: button", reinstall, "Réinstaller", false, "Start(Update)"},
        {"update: button", update, "Mettre à jour", false, "Start(Update)"},
        {"update: Enter", update, nullptr, true, "Start(Update)"},
        {"update: ghost", update, "Désinstaller", false, "GoTo(ConfirmUninstall)"},
        {"update: Enter with ghost", update, "Désinstaller", true, "GoTo(ConfirmUninstall)"},
        {"working: Enter", working, nullptr, true, "None"},
        {"done install: launch", done(Operation::Install), "Lancer Vornel", false, "Launch"},
        {"done install: Enter", done(Operation::Install), nullptr, true, "Launch"},
        {"done install: close", done(Operation::Install), "Fermer", false, "Close"},
        {"done install: Enter with close", done(Operation::Install), "Fermer", true, "Close"},
        {"done update: launch", done(Operation::Update), "Lancer Vornel", false, "Launch"},
        {"done uninstall: close", done(Operation::Uninstall), "Fermer", false, "Close"},
        {"done uninstall: Enter", done(Operation::Uninstall), nullptr, true, "Close"},
        {"failed install: retry", failed(Operation::Install), "Réessayer", false, "Start(Install)"},
        {"failed update: Enter", failed(Operation::Update), nullptr, true, "Start(Update)"},
        {"failed uninstall: retry", failed(Operation::Uninstall), "Réessayer", false, "Start(Uninstall)"},
        {"failed: close", failed(Operation::Update), "Fermer", false, "Close"},
        {"failed: Enter with close", failed(Operation::Update), "Fermer", true, "Close"},
        {"confirm: uninstall", confirm(false), "Désinstaller", false, "Start(Uninstall)"},
        {"confirm: Enter", confirm(false), nullptr, true, "Start(Uninstall)"},
        {"confirm: cancel", confirm(false), "Annuler", false, "GoTo(AlreadyInstalled)"},
        {"confirm: Enter with cancel", confirm(false), "Annuler", true, "GoTo(AlreadyInstalled)"},
        {"uninstall mode: uninstall", confirm(true), "Désinstaller", false, "Start(Uninstall)"},
        {"uninstall mode: Enter", confirm(true), nullptr, true, "Start(Uninstall)"},
        {"uninstall mode: cancel", confirm(true), "Annuler", false, "Close"},
        {"uninstall mode: Enter with cancel", confirm(true), "Annuler", true, "Close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d(c.make());
        const std::string before = screen_name(d.app.screen);
        // Hovering alone records nothing.
        if (c.click) {
            // The label's place depends on the fonts, so it is read from a drawn frame before the
            // pointer is sent there.
            const Frame looked = d.look();
            const Vec2 at = centre_of(looked.record, c.click);
            EXPECT_EQ(describe(d.look({.pointer = at}).action), "None");
            const Frame clicked = d.click(at, c.enter);
            EXPECT_EQ(describe(clicked.action), c.expected);
        } else {
            // Enter acts in the frame in which it arrives; no press and release are needed.
            EXPECT_EQ(describe(d.look({.enter = c.enter}).action), c.expected);
        }
        EXPECT_EQ(screen_name(d.app.screen), before);  // recorded, not applied
    }
}

TEST(ScreenActions, ACheckboxClickAnywhereOnItsRowInvertsItsFlag) {
    // Places along the row, measured from the label's painted end. The clickable part goes 6
    // beyond it, so 5.5 still counts and 7 does not.
    struct Place {
        const char* name;
        float x_from_label_end;  // from the label's right edge; box centre when NaN
        bool inside;
    } places[] = {
        {"the box", std::numeric_limits<float>::quiet_NaN(), true},
        {"the label", -20, true},
        {"just after the label", 1, true},
        {"the end of the 6 px after it", 5.5f, true},
        {"beyond them", 7, false},
    };
    struct Row {
        Screen screen;
        const char* label;
        // Pointers to members let one loop check either checkbox: the flag that has to change, and
        // the other one that has to stay.
        bool InstallOptions::*flag;
        bool InstallOptions::*other;
    } rows[] = {
        {screen::Install{}, DESKTOP_LABEL, &InstallOptions::desktop, &InstallOptions::associate},
        {screen::Install{}, ASSOCIATE_LABEL, &InstallOptions::associate, &InstallOptions::desktop},
        {screen::AlreadyInstalled{}, DESKTOP_LABEL, &InstallOptions::desktop, &InstallOptions::associate},
        {screen::AlreadyInstalled{}, ASSOCIATE_LABEL, &InstallOptions::associate, &InstallOptions::desktop},
    };
    for (const Row& row : rows) {
        for (const Place& place : places) {
            SCOPED_TRACE(screen_name(row.screen) + ", " + row.label + ", " + place.name);
            Driver d(app_with(row.screen));
            const bool before = d.app.options.*(row.flag);
            const tk::PaintedText* label = find_text(d.look().record, row.label);
            ASSERT_TRUE(label);
            const float y = point_of(*label, Align2::CENTER_CENTER).y;
            // NaN marks the box and has to be found with isnan, since it compares unequal even to
            // itself. The height is that of the label's middle in both cases.
            const Vec2 at{std::isnan(place.x_from_label_end) ? X0 + 9 : label->top_left.x + label->size.x + place.x_from_label_end, y};
            // Hovering, and holding the button down, leave the flag alone.
            d.look({.pointer = at});
            d.look({.pointer = at});
            // Held over two frames, because a checkbox that reacted to the button being down would
            // change on the first and back on the second, or change before the release.
            d.look({.pointer = at, .primary_down = true});
            d.look({.pointer = at, .primary_down = true});
            EXPECT_EQ(d.app.options.*(row.flag), before);
            // The release is what counts as the click. The flag is changed while this frame is
            // drawn, with no action recorded for it.
            const Frame released = d.look({.pointer = at});
            EXPECT_EQ(d.app.options.*(row.flag), place.inside ? !before : before);
            // True is the default of both flags, so this shows that the neighbouring row was not
            // touched.
            EXPECT_EQ(d.app.options.*(row.other), true);
            EXPECT_EQ(describe(released.action), "None");
            // A second click puts it back.
            d.click(at);
            EXPECT_EQ(d.app.options.*(row.flag), before);
        }
    }
}

TEST(ScreenActions, AStartRecordedAfterACheckboxClickSeesTheNewFlag) {
    Driver d(app_with(screen::Install{}));
    const tk::PaintedText* label = find_text(d.look().record, DESKTOP_LABEL);
    ASSERT_TRUE(label);
    // Makes sure the flag starts on; otherwise finding it off at the end would prove nothing.
    ASSERT_TRUE(d.app.options.desktop);
    // Release and Enter arrive in one frame. The checkbox has to be handled while drawing, before
    // the recorded Start is carried out, or the installation would run with the old choice.
    const Frame f = d.click(point_of(*label, Align2::CENTER_CENTER), true);
    EXPECT_EQ(describe(f.action), "Start(Install)");
    EXPECT_FALSE(d.app.options.desktop);  // already changed when the action is applied
}

// --- Actions applied ---------------------------------------------------------------

// The installer's whole update of a frame, its action applied.
Frame updated(Driver& d, const tk::HeadlessInput& input) {
    // The action stays at its default here, because app_update applies it itself instead of
    // handing it back; tests look at the state and the record. The screen has to have been drawn
    // before, since missing font sizes are counted as a failure.
    Frame f;
    f.record = tk::run_headless_frame(*d.ctx, input, [&](tk::Context& c) { app_update(d.app, c); });
    EXPECT_FALSE(f.record.fonts_missed);
    return f;
}

// Closing is a command sent to the window, and a context without a window keeps it in the record.
bool sent_close(const tk::FrameRecord& r) {
    return std::find(r.commands.begin(), r.commands.end(), tk::ViewportCommand::Close) != r.commands.end();
}

TEST(ScreenActions, CancelClosesInUninstallModeAndGoesBackOtherwise) {
    // The same button leads to two results depending on the mode. When the window closes, the
    // screen stays as it was, so both the screen and the command are checked.
    struct {
        Screen screen;
        bool uninstall_mode;
        const char* click;
        const char* screen_after;
        bool closes;
    } cases[] = {
        {screen::ConfirmUninstall{}, true, "Annuler", "ConfirmUninstall", true},
        {screen::ConfirmUninstall{}, false, "Annuler", "AlreadyInstalled", false},
        {screen::AlreadyInstalled{}, false, "Désinstaller", "ConfirmUninstall", false},
        {screen::Done{Operation::Uninstall, {}}, false, "Fermer", "Done", true},
        {screen::Failed{Operation::Install, UserMessage{"x"}}, false, "Fermer", "Failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(screen_name(c.screen) + " " + c.click + (c.uninstall_mode ? " in uninstall mode" : ""));
        Driver d(app_with(c.screen, SHORT_DIR, c.uninstall_mode));
        const Vec2 at = centre_of(d.look().record, c.click);
        // The press also goes through the full update, so that anything applied too early would
        // show in the screen at the end.
        updated(d, {.pointer = at, .primary_down = true});
        const Frame f = updated(d, {.pointer = at});
        EXPECT_EQ(screen_name(d.app.screen), c.screen_after);
        EXPECT_EQ(sent_close(f.record), c.closes);
    }
}

TEST(ScreenActions, InCaptureModeStartDoesNothing) {
    // Start is reached from four screens, by button and by Enter, and has to be ignored on each of
    // them once a capture path is set.
    struct {
        Screen screen;
        const char* click;  // none: Enter alone
    } cases[] = {
        {screen::Install{}, nullptr},
        {screen::Install{}, "Installer"},
        {screen::AlreadyInstalled{}, "Mettre à jour"},
        {screen::Failed{Operation::Update, UserMessage{"x"}}, "Réessayer"},
        {screen::ConfirmUninstall{}, "Désinstaller"},
        {screen::ConfirmUninstall{}, nullptr},
    };
    TempDir temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(screen_name(c.screen) + " " + (c.click ? c.click : "Enter"));
        InstallerApp app = app_with(c.screen);
        // A path inside the temporary folder, so that a picture written by mistake would be found
        // by the last check.
        app.capture_path = temp / L"never.png";
        Driver d(std::move(app));
        const std::string before = screen_name(d.app.screen);
        if (c.click) {
            const Vec2 at = centre_of(d.look().record, c.click);
            updated(d, {.pointer = at, .primary_down = true});
            // Release and Enter together, so both ways to start are tried in one frame.
            updated(d, {.pointer = at, .enter = true});
        } else {
            updated(d, {.enter = true});
        }
        // One more frame, to catch a change of screen that would come only after the action's own
        // frame.
        updated(d, {});
        EXPECT_EQ(screen_name(d.app.screen), before);  // no working screen, so no worker
    }
    // Neither a picture nor an installed file was written there in any of the cases.
    EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{});
}

// A frame is drawn before its action is applied: the frame that changes the
// state asks for the one that shows the change, whatever made it; a frame that
// changes nothing asks for no other.
TEST(ScreenActions, AFrameThatChangesWhatIsDrawnAsksForTheNextOne) {
    const std::string footer = footer_text();
    const auto install = [] { return app_with(screen::Install{}); };
    const auto update = [] { return app_with(screen::AlreadyInstalled{}); };
    // Nothing is installed in the folder: a launch fails.
    const auto done = [] { return app_with(screen::Done{Operation::Install, {}}); };
    const auto failed = [] { return app_with(screen::Failed{Operation::Install, UserMessage{"x"}}); };
    const auto confirm = [](bool mode) { return [mode] { return app_with(screen::ConfirmUninstall{}, SHORT_DIR, mode); }; };
    // The first five change the state; the last three close the window or hit plain text, and have
    // to leave the window idle.
    struct {
        const char* name;
        std::function<InstallerApp()> make;
        const char* click;  // the label clicked; none: Enter alone
        bool changes;
    } cases[] = {
        {"the ghost Désinstaller", update, "Désinstaller", true},
        {"Annuler", confirm(false), "Annuler", true},
        {"a checkbox", install, DESKTOP_LABEL, true},
        {"Lancer Vornel, failing", done, "Lancer Vornel", true},
        {"Enter, failing to launch", done, nullptr, true},
        {"Fermer", failed, "Fermer", false},
        {"Annuler in uninstall mode", confirm(true), "Annuler", false},
        {"the footer text", install, footer.c_str(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d(c.make());
        // The input of a pointer at rest on the label, used for hovering, for the release and for
        // the frames after. When there is no click it stays empty.
        tk::HeadlessInput rest;
        tk::FrameRecord changed;
        if (c.click) {
            rest.pointer = centre_of(d.look().record, c.click);
            // Checked on its own, so a repaint asked for by the hover or by the press cannot be
            // mistaken for one caused by the action.
            EXPECT_FALSE(updated(d, rest).record.repaint_requested) << "hovering";
            EXPECT_FALSE(updated(d, {.pointer = rest.pointer, .primary_down = true}).record.repaint_requested) << "the press";
            changed = updated(d, rest).record;
        } else {
            changed = updated(d, {.enter = true}).record;
        }
        // Without this request a window that waits for input would go on showing the old screen
        // until the next movement of the pointer.
        EXPECT_EQ(changed.repaint_requested, c.changes);
        // A new screen may ask for new font sizes: the window draws that frame again.
        const auto update_frame = [&] { return tk::run_headless_frame(*d.ctx, rest, [&](tk::Context& ctx) { app_update(d.app, ctx); }); };
        tk::FrameRecord after = update_frame();
        // Calls the frame directly and not through updated(), which would fail on missing fonts.
        // One repeat has to be enough: the first attempt makes the new sizes known.
        if (after.fonts_missed) after = update_frame();
        EXPECT_FALSE(after.fonts_missed);
        // The request has to end once the change is drawn, or the window would repaint without
        // pause.
        EXPECT_FALSE(after.repaint_requested) << "the frame after";
    }
}

}  // namespace
}  // namespace vornel::test
