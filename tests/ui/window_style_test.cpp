// Fonts from the Windows fonts folder, the dark style, the capture file, and
// the toolkit's text layout and animation rule, all without a window.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/window_support.h"
#include "ui/app.h"
#include "ui/image_file.h"
#include "ui/style.h"
#include "ui/toolkit/headless.h"

namespace vornel::test {
namespace {

// Each test gets its own WINDIR and working folder back as it found them.
class FontsFolderTest : public ::testing::Test {
protected:
    // Saves what the tests change for the whole process. A variable on Windows holds at most
    // 32,767 characters, so the buffer has room for the longest value and its terminator.
    void SetUp() override {
        wchar_t buffer[32768];
        const DWORD n = GetEnvironmentVariableW(L"WINDIR", buffer, 32768);
        // A result of 0 leaves the optional empty, which TearDown turns into removing the
        // variable.
        if (n > 0) saved_windir_ = std::wstring(buffer, n);
        // Called with no buffer, the function returns the length with the terminator, and the
        // second call writes that many characters. For "C:\x" the size is 5, and the last resize
        // cuts the terminator off to leave 4.
        saved_cwd_.resize(GetCurrentDirectoryW(0, nullptr));
        GetCurrentDirectoryW(static_cast<DWORD>(saved_cwd_.size()), saved_cwd_.data());
        saved_cwd_.resize(saved_cwd_.size() - 1);
    }
    void TearDown() override {
        // A null value deletes the variable instead of setting it to an empty text, two states
        // that fonts_folder tells apart.
        SetEnvironmentVariableW(L"WINDIR", saved_windir_ ? saved_windir_->c_str() : nullptr);
        SetCurrentDirectoryW(saved_cwd_.c_str());
    }
    // Each file holds its own name as content, so the bytes that come back tell which file was
    // picked.
    static void install(const FontsFolder& folder, const std::vector<std::wstring>& names) {
        for (const std::wstring& name : names) write_file(folder.fonts() + L"\\" + name, "bytes of " + narrow(name));
    }
    // Gives "(none)" both for a name that was not registered and for an entry without bytes, so
    // the tables can expect an absent font with a plain string.
    static std::string bytes_of(const tk::FontDefinitions& fonts, const std::string& name) {
        const auto it = fonts.font_data.find(name);
        if (it == fonts.font_data.end() || !it->second.bytes) return "(none)";
        return std::string(it->second.bytes->begin(), it->second.bytes->end());
    }

    std::optional<std::wstring> saved_windir_;
    std::wstring saved_cwd_;
};

TEST_F(FontsFolderTest, ComesFromWindirWithTwoFallbacks) {
    SetEnvironmentVariableW(L"WINDIR", L"D:\\Systeme");
    EXPECT_EQ(fonts_folder(), L"D:\\Systeme\\Fonts");
    // A final backslash in the variable must not be doubled in the result.
    SetEnvironmentVariableW(L"WINDIR", L"D:\\Systeme\\");
    EXPECT_EQ(fonts_folder(), L"D:\\Systeme\\Fonts");
    SetEnvironmentVariableW(L"WINDIR", nullptr);
    EXPECT_EQ(fonts_folder(), L"C:\\Windows\\Fonts");
    // Set but empty is not the same as unset: the result is a relative path, so it depends on the
    // working folder, where an unset variable leads to the fixed Windows folder.
    SetEnvironmentVariableW(L"WINDIR", L"");
    EXPECT_EQ(fonts_folder(), L"Fonts");
}

TEST_F(FontsFolderTest, UnsetWindirReadsTheSystemFontsFolder) {
    // A name of this process alone, so that parallel runs never meet.
    const std::wstring name = L"vornel-test-font-" + std::to_wstring(GetCurrentProcessId()) + L".ttf";
    // This is the real system folder, since the fallback path is fixed and cannot be redirected.
    // The process needs the right to write there.
    const std::wstring path = L"C:\\Windows\\Fonts\\" + name;
    write_file(path, "system folder");
    SetEnvironmentVariableW(L"WINDIR", nullptr);
    const wchar_t* names[] = {name.c_str()};
    const auto bytes = load_system_font(names);
    // Deleted before the first assertion, because a failing ASSERT_TRUE returns at once and would
    // leave the file in the system folder.
    DeleteFileW(path.c_str());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "system folder");
}

TEST_F(FontsFolderTest, EmptyWindirReadsTheRelativeFontsFolder) {
    FontsFolder folder;
    install(folder, {L"segoeui.ttf"});
    // The relative path "Fonts" now resolves inside the temporary folder, where the file was
    // installed. TearDown puts the working folder back.
    SetCurrentDirectoryW(folder.windir.path().c_str());
    SetEnvironmentVariableW(L"WINDIR", L"");
    const auto bytes = load_system_font(FALLBACK_BODY);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bytes of segoeui.ttf");
}

TEST_F(FontsFolderTest, FirstReadableFileOfTheListWins) {
    FontsFolder folder;
    install(folder, {L"Inter-Regular.ttf", L"Inter.ttf"});
    // The folder bears a name that comes earlier in the list than the two files. The loader has to
    // go on past an entry it cannot read, and then prefer Inter-Regular.ttf to Inter.ttf.
    make_dirs(folder.fonts() + L"\\Inter-Regular-slnt=0.ttf");  // a folder cannot be read as a file
    SetEnvironmentVariableW(L"WINDIR", folder.windir.path().c_str());
    const auto body = load_system_font(INTER_BODY);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "bytes of Inter-Regular.ttf");
    // No heading file was installed, so the list runs out and the result is empty rather than an
    // error.
    EXPECT_FALSE(load_system_font(INTER_HEADING).has_value());
}

TEST_F(FontsFolderTest, FamiliesTakeInterOnlyAsAPair) {
    const std::vector<std::string> defaults = tk::FontDefinitions::defaults().families.at(tk::FontFamily::proportional());
    // Builds an expected family list: the given names first, then the toolkit's own defaults,
    // which must stay as a fallback for missing characters.
    const auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), defaults.begin(), defaults.end());
        return first;
    };
    // Inter is used when both a body and a heading file are found; otherwise both come from the
    // fallback lists. Those are searched separately: with seguisb.ttf alone, the heading is
    // registered and the body stays "(none)".
    struct Case {
        std::vector<std::wstring> files;
        std::string body;     // bytes registered as "ui-body"
        std::string heading;  // bytes registered as "ui-heading"
    } cases[] = {
        {{L"Inter-Regular-slnt=0.ttf", L"Inter-Regular.ttf", L"Inter-SemiBold-slnt=0.ttf", L"segoeui.ttf", L"seguisb.ttf"},
         "bytes of Inter-Regular-slnt=0.ttf", "bytes of Inter-SemiBold-slnt=0.ttf"},
        {{L"Inter.ttf", L"Inter-Bold.ttf"}, "bytes of Inter.ttf", "bytes of Inter-Bold.ttf"},
        {{L"segoeui.ttf", L"seguisb.ttf", L"segoeuib.ttf"}, "bytes of segoeui.ttf", "bytes of seguisb.ttf"},
        // A lone Inter file is never mixed with Segoe UI.
        {{L"Inter-Regular.ttf", L"segoeui.ttf", L"seguisb.ttf"}, "bytes of segoeui.ttf", "bytes of seguisb.ttf"},
        {{L"Inter-Regular.ttf"}, "(none)", "(none)"},
        {{L"SegUIVar.ttf", L"segoeuib.ttf"}, "bytes of SegUIVar.ttf", "bytes of segoeuib.ttf"},
        {{L"seguisb.ttf"}, "(none)", "bytes of seguisb.ttf"},
        {{}, "(none)", "(none)"},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that files of an earlier row cannot satisfy a later one.
        FontsFolder folder;
        install(folder, c.files);
        SetEnvironmentVariableW(L"WINDIR", folder.windir.path().c_str());
        const tk::FontDefinitions fonts = build_font_definitions();
        EXPECT_EQ(bytes_of(fonts, "ui-body"), c.body);
        EXPECT_EQ(bytes_of(fonts, "ui-heading"), c.heading);
        // A font that was not found must not be named in a family. With no body, the proportional
        // list is exactly the defaults.
        std::vector<std::string> proportional = c.body == "(none)" ? with({}) : with({"ui-body"});
        std::vector<std::string> heading = proportional;
        // The heading family is the proportional list with its own font in front, for example
        // "ui-heading", "ui-body", then the defaults. Without a heading font it equals the
        // proportional list, so headings still have something to draw with.
        if (c.heading != "(none)") heading.insert(heading.begin(), "ui-heading");
        EXPECT_EQ(fonts.families.at(tk::FontFamily::proportional()), proportional) << c.body;
        EXPECT_EQ(fonts.families.at(tk::FontFamily::named("heading")), heading) << c.heading;
        // The fixed-width family must come through untouched.
        EXPECT_EQ(fonts.families.at(tk::FontFamily::monospace()),
                  tk::FontDefinitions::defaults().families.at(tk::FontFamily::monospace()));
    }
}

// The style is set by create_app on the context it receives, so the app has to be created before
// the visuals are read. Both themes are checked because a window that switched to the light one
// must look the same.
TEST(Style, BothThemesGetTheDarkVisualsWithTheTwoFills) {
    auto ctx = tk::create_headless_context(1);
    tk::CreationContext creation{*ctx};
    InstallerApp app = build_installer_app({}, false, std::nullopt, std::nullopt, std::make_shared<ExitReport>());
    ASSERT_TRUE(create_app(std::move(app), creation));
    EXPECT_EQ(ctx->theme(), tk::Theme::Dark);
    for (const tk::Theme theme : {tk::Theme::Dark, tk::Theme::Light}) {
        const tk::Visuals& v = ctx->style_of(theme).visuals;
        EXPECT_TRUE(v.dark_mode);
        EXPECT_EQ(v.window_fill, tk::Color32::rgb(22, 22, 24));
        EXPECT_EQ(v.panel_fill, tk::Color32::rgb(15, 15, 16));
    }
    // Light visuals go in and the dark panel fill comes out, so the clear colour does not follow
    // its argument. The channels are fractions of 255, with full opacity at the end.
    const std::array<float, 4> clear = app_clear_color(tk::Visuals::light());
    EXPECT_EQ(clear, (std::array<float, 4>{15 / 255.0f, 15 / 255.0f, 16 / 255.0f, 1.0f}));
}

// --- The capture file ------------------------------------------------------------

std::vector<std::uint8_t> gradient(std::uint32_t w, std::uint32_t h) {
    // Pixels go row by row from the top, four bytes each. Alpha falls by one per column, so a
    // writer that drops it or multiplies the colours by it is noticed. The last pixel of a 7 by 5
    // image is 60, 80, 10, 249. Red wraps past 255 from column 26 and green from row 13, well
    // beyond the sizes used here.
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {std::uint8_t(x * 10), std::uint8_t(y * 20), std::uint8_t(x + y), std::uint8_t(255 - x)});
    return rgba;
}

TEST(CaptureFile, FormatFollowsTheLastExtensionInAnyCase) {
    TempDir temp;
    // Width and height differ, so an image written with the two swapped would fail.
    const auto pixels = gradient(7, 5);
    struct Case {
        const wchar_t* name;
        // The expected first bytes of the file. The escape \x89 ends before the P because P is not
        // a hexadecimal digit; a letter from A to F there would be taken into the number.
        std::string magic;
    } cases[] = {
        {L"a.png", "\x89PNG"}, {L"b.PNG", "\x89PNG"}, {L"c.apng", "\x89PNG"}, {L"d.ApNg", "\x89PNG"},
        {L"e.bmp", "BM"},      {L"f.BMP", "BM"},      {L"g.jpg.png", "\x89PNG"},
    };
    for (const Case& c : cases) {
        const std::wstring path = temp / c.name;
        const Status saved = save_rgba_image(path, 7, 5, pixels);
        ASSERT_TRUE(saved) << narrow(c.name) << ": " << saved.error().text;
        const auto bytes = read_file(path);
        ASSERT_TRUE(bytes);
        // Reading the image back would succeed with either format, so the first bytes are what
        // prove that the extension chose the right one.
        EXPECT_EQ(bytes->substr(0, c.magic.size()), c.magic) << narrow(c.name);
        const auto image = read_image(path);
        ASSERT_TRUE(image) << narrow(c.name);
        EXPECT_EQ(image->width, 7);
        EXPECT_EQ(image->height, 5);
        EXPECT_EQ(image->rgba, pixels) << narrow(c.name);  // unchanged, alpha included
    }
}

TEST(CaptureFile, AnotherExtensionOrNoneFailsBeforeWriting) {
    TempDir temp;
    // A folder with a dot in its name: for "dotted.png\x" the search for the extension must stop
    // at the last separator and find none.
    make_dirs(temp / L"dotted.png");
    // An existing file under a refused name shows that the format is checked before the file is
    // opened, since opening it for writing could empty it.
    write_file(temp / L"kept.jpg", "old content");
    struct Case {
        // The message quotes the extension as it was typed, so "JPEG" stays in capitals. A name
        // that ends in a dot counts as having no extension.
        std::wstring path;
        std::string message;
    } cases[] = {
        {temp / L"x.jpg", "le format « jpg » n'est pas pris en charge (png ou bmp attendu)"},
        {temp / L"x.JPEG", "le format « JPEG » n'est pas pris en charge (png ou bmp attendu)"},
        {temp / L"kept.jpg", "le format « jpg » n'est pas pris en charge (png ou bmp attendu)"},
        {temp / L"x", "le nom du fichier n'a pas d'extension (png ou bmp attendu)"},
        {temp / L"dotted.png\\x", "le nom du fichier n'a pas d'extension (png ou bmp attendu)"},
        {temp / L"x.", "le nom du fichier n'a pas d'extension (png ou bmp attendu)"},
    };
    for (const Case& c : cases) {
        const Status saved = save_rgba_image(c.path, 2, 2, gradient(2, 2));
        ASSERT_FALSE(saved) << narrow(c.path);
        EXPECT_EQ(saved.error().text, c.message);
    }
    // Only the two entries made above remain, so none of the refused saves left an empty or
    // partial file behind.
    EXPECT_EQ(list_dir(temp.path()), (std::vector<std::wstring>{L"dotted.png", L"kept.jpg"}));
    EXPECT_EQ(list_dir(temp / L"dotted.png"), std::vector<std::wstring>{});
    EXPECT_EQ(read_file(temp / L"kept.jpg"), "old content");
}

// The extension is valid here, so the failure comes from opening the file. The expected text is
// built with os_error_text, because the wording of Windows depends on its language. The missing
// folder must not be created silently.
TEST(CaptureFile, AFolderThatIsMissingGivesTheSystemsText) {
    TempDir temp;
    const std::wstring path = temp / L"missing\\shot.png";
    const Status saved = save_rgba_image(path, 2, 2, gradient(2, 2));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().text, "impossible d'écrire " + narrow(path) + " : " + os_error_text(ERROR_PATH_NOT_FOUND));
}

// --- Text layout and the animation rule -------------------------------------------

class TextLayout : public ::testing::Test {
protected:
    // Makes a context with the Inter pair in front of the default fonts, so the measurements do
    // not depend on which fonts the machine has installed.
    static std::unique_ptr<tk::Context> context_with_inter(float scale) {
        auto ctx = tk::create_headless_context(scale);
        tk::FontDefinitions fonts = tk::FontDefinitions::defaults();
        for (const auto& [source, name] : inter_pair()) {
            const auto bytes = read_file(source);
            // The regular file becomes "body" and the other one of the pair "heading"; the family
            // lists below refer to these keys.
            const std::string key = name == L"Inter-Regular.ttf" ? "body" : "heading";
            fonts.font_data[key] = tk::FontData::from_bytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        }
        // Put at the front because fonts are tried in order; the defaults behind it serve
        // characters that Inter lacks.
        fonts.families[tk::FontFamily::proportional()].insert(fonts.families[tk::FontFamily::proportional()].begin(), "body");
        fonts.families[tk::FontFamily::named("heading")] = {"heading", "body", "default"};
        ctx->set_fonts(fonts);
        return ctx;
    }
};

// The same text is laid out at scales 1 and 1.5, and the sizes are compared in logical units. The
// width may differ by up to 2 units between scales, while the row height has to equal the font
// size of 13 at both.
TEST_F(TextLayout, SizesAreLogicalAtEveryScale) {
    auto one = context_with_inter(1);
    auto scaled = context_with_inter(1.5f);
    const tk::FontId body{13, tk::FontFamily::proportional()};
    const auto a = one->layout_single_line("Dossier d'installation", body, tk::Color32::rgb(1, 2, 3));
    const auto b = scaled->layout_single_line("Dossier d'installation", body, tk::Color32::rgb(1, 2, 3));
    // A lower bound, so that two layouts of no width cannot pass as equal.
    EXPECT_GT(a.size().x, 100);
    EXPECT_NEAR(a.size().x, b.size().x, 2.0);
    EXPECT_NEAR(a.size().y, 13, 0.01);
    EXPECT_NEAR(b.size().y, 13, 0.01);
    const tk::FontId heading{21, tk::FontFamily::named("heading")};
    // At the same size the heading font is wider than the body font. Equal widths would mean that
    // the named family had fallen back to the body font.
    EXPECT_GT(one->layout_single_line("Installer Vornel", heading, {}).size().x,
              one->layout_single_line("Installer Vornel", {21, tk::FontFamily::proportional()}, {}).size().x);
    const auto empty = one->layout_single_line("", body, {});
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.size().x, 0);
}

TEST_F(TextLayout, WrappedRowsStayWithinTheWidth) {
    auto ctx = context_with_inter(1);
    const tk::FontId body{13.5f, tk::FontFamily::proportional()};
    // Long enough to need more than one row at a width of 150.
    const std::string text = "Mets-le à jour vers la version 0.1.0, ou désinstalle-le. " + std::string(6, 'x');
    const auto one_row = ctx->layout_single_line(text, body, {});
    const auto wrapped = ctx->layout_wrapped(text, body, {}, 150);
    EXPECT_LE(wrapped.size().x, 150);
    // Two rows of 13.5 are 27 units high, so a lower height would mean that the text was not
    // wrapped.
    EXPECT_GE(wrapped.size().y, 2 * 13.5f);
    EXPECT_NEAR(one_row.size().y, 13.5f, 0.01);
    // Wrapping only places the rows; the stored text gets no line breaks and loses no spaces.
    EXPECT_EQ(wrapped.text(), text);
}

TEST_F(TextLayout, ATruncatedRowFitsAndEndsWithAnEllipsis) {
    auto ctx = context_with_inter(1.5f);
    const tk::FontId body{13, tk::FontFamily::proportional()};
    // No spaces, so the cut has to fall between characters instead of at a word.
    const std::string path = "C:\\Users\\Élodie\\AppData\\Local\\Programs\\UnDossierSansAucunEspaceQuiNeTientPas";
    const auto whole = ctx->layout_single_line(path, body, {});
    const auto cut = ctx->layout_truncated(path, body, {}, 200);
    EXPECT_GT(whole.size().x, 200);
    EXPECT_LE(cut.size().x, 200);
    EXPECT_GT(cut.size().x, 180);  // cut at the last character that fits, not earlier
    // Must stop the test when it fails: the subtraction of 3 below is unsigned and would wrap for
    // a shorter text, and substr would then throw.
    ASSERT_GE(cut.text().size(), 3u);
    // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and in the next
    // check.
    EXPECT_EQ(cut.text().substr(cut.text().size() - 3), "\u2026");
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // that the kept part is a prefix of the path.
    EXPECT_EQ(path.rfind(cut.text().substr(0, cut.text().size() - 3), 0), 0u);
    // A text that already fits comes back unchanged, without an ellipsis.
    const auto fits = ctx->layout_truncated("C:\\Jeux", body, {}, 200);
    EXPECT_EQ(fits.text(), "C:\\Jeux");
}

TEST_F(TextLayout, TextGoesWhereItIsAskedToToTheFractionOfAPixel) {
    for (const float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        auto ctx = context_with_inter(scale);
        const tk::FontId body{13, tk::FontFamily::proportional()};
        // A whole position, two fractional ones and another whole one. At scale 1.5 even 10.25
        // falls on 15.375 physical pixels, so snapping the text to whole pixels would show as a
        // shift.
        const tk::Vec2 places[] = {{10, 20}, {10.25f, 20.5f}, {10.75f, 20.125f}, {11, 21}};
        const auto draw = [&](tk::Context& c) {
            tk::central_panel(c, {}, [&](tk::Area& area, tk::Rect) {
                for (const tk::Vec2 p : places) area.painter().galley(p, c.layout_single_line("Vornel", body, {237, 237, 239, 255}));
                // Placed by an anchor, as a label on the centre of a button of odd width.
                area.painter().text({60.3f, 40.7f}, tk::Align2::CENTER_CENTER, "Vornel", body, {10, 10, 11, 255});
            });
        };
        tk::run_headless_frame(*ctx, {}, draw);  // the atlas learns the size
        // The second frame is the one measured, with the glyphs of the first already in the atlas;
        // fonts_missed confirms that none was lacking.
        const tk::FrameRecord record = tk::run_headless_frame(*ctx, {}, draw);
        ASSERT_FALSE(record.fonts_missed);
        // Four placed texts and then the anchored one, recorded in drawing order. The indexes
        // below rely on that order.
        ASSERT_EQ(record.texts.size(), 5u);
        // The glyphs keep one offset from where the text was asked to go,
        // whatever fraction of a pixel that place has.
        const tk::PaintedText& first = record.texts[0];
        // The ink of the glyphs does not start at the corner of the text box, so the comparison
        // uses this distance, not the corner itself.
        const tk::Vec2 offset = first.glyph_bounds.min - first.top_left;
        for (std::size_t i = 0; i < 4; ++i) {
            const tk::PaintedText& t = record.texts[i];
            EXPECT_EQ(t.top_left, places[i]);
            EXPECT_NEAR(t.glyph_bounds.min.x - t.top_left.x, offset.x, 1e-3) << i;
            EXPECT_NEAR(t.glyph_bounds.min.y - t.top_left.y, offset.y, 1e-3) << i;
            EXPECT_NEAR(t.glyph_bounds.width(), first.glyph_bounds.width(), 1e-3) << i;
        }
        // The first two places differ by 0.25 across, and the first and third by 0.125 down
        // (20.125 - 20). The glyphs must move by just as much.
        EXPECT_NEAR(record.texts[1].glyph_bounds.min.x - first.glyph_bounds.min.x, 0.25f, 1e-3);
        EXPECT_NEAR(record.texts[2].glyph_bounds.min.y - first.glyph_bounds.min.y, 0.125f, 1e-3);
        const tk::PaintedText& centred = record.texts[4];
        // The anchor sets the centre, so the corner is derived from the size of the text. Adding
        // half the size to the corner has to lead back to the point that was asked for.
        const tk::Vec2 centre = centred.top_left + centred.size * 0.5f;
        EXPECT_NEAR(centre.x, 60.3f, 1e-3);
        EXPECT_NEAR(centre.y, 40.7f, 1e-3);
        EXPECT_NEAR(centred.glyph_bounds.min.x - centred.top_left.x, offset.x, 1e-3);
        EXPECT_NEAR(centred.glyph_bounds.min.y - centred.top_left.y, offset.y, 1e-3);
    }
}

TEST(Interaction, AClickIsAPressAndAReleaseOverTheRectangleHoweverLongItIsHeld) {
    struct Step {
        std::optional<tk::Vec2> pointer;
        bool down;
    };
    // The first point lies on the rectangle passed to interact below, the second well off it.
    const tk::Vec2 in{60, 30}, out{200, 200};
    // The numbers are positions in steps, starting at 0 and leaving out the opening frame. In
    // "released elsewhere" the press holds in frame 2 with the pointer already away, and the
    // release in frame 3 gives no click. In "pressed elsewhere" the pointer arrives with the
    // button down, so neither list gets an entry.
    struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> pressed_at;  // held after a press that began on it
        std::vector<int> clicked_at;
    } cases[] = {
        {"one frame down", {{in, false}, {in, true}, {in, false}}, {1}, {2}},
        {"held for five frames", {{in, false}, {in, true}, {in, true}, {in, true}, {in, true}, {in, true}, {in, false}},
         {1, 2, 3, 4, 5}, {6}},
        {"pressed in its first frame over it", {{in, true}, {in, true}, {in, false}}, {0, 1}, {2}},
        {"released elsewhere", {{in, true}, {in, true}, {out, true}, {out, false}}, {0, 1, 2}, {}},
        {"pressed elsewhere", {{out, true}, {in, true}, {in, false}}, {}, {}},
        {"hovered alone", {{in, false}, {in, false}, {in, false}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context per case, since a press is remembered from frame to frame and could leak
        // into the next case.
        auto ctx = tk::create_headless_context(1);
        tk::Response response;
        const auto draw = [&](tk::Context& frame) {
            tk::central_panel(frame, {}, [&](tk::Area& area, tk::Rect) {
                // The identity is built from the same values in each frame, which lets a press in
                // one frame be matched with the release in a later one. The result is kept outside
                // the callback to be read once the frame is over.
                response = area.interact({{20, 20}, {120, 54}}, area.id().with("btn").with("Installer"));
            });
        };
        tk::run_headless_frame(*ctx, {}, draw);  // the window's first frame
        std::vector<int> pressed_at, clicked_at;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            tk::run_headless_frame(*ctx, {.pointer = c.steps[i].pointer, .primary_down = c.steps[i].down}, draw);
            if (response.pressed) pressed_at.push_back(static_cast<int>(i));
            if (response.clicked) clicked_at.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(pressed_at, c.pressed_at);
        EXPECT_EQ(clicked_at, c.clicked_at);
    }
}

TEST(Animation, MovesByTheClampedFrameTimeOverTheDuration) {
    struct Case {
        float level;
        bool target;
        // Seconds since the level last moved; it can be far longer than a frame when nothing was
        // drawn.
        double since;
        float stable_dt;
        float duration;
        float expected;
    } cases[] = {
        {0, true, 0.06, 1.0f / 60, 0.12f, (1.0f / 60) / 0.12f},  // an idle spell counts as one frame
        {0, true, 0.01, 1.0f / 60, 0.12f, 0.01f / 0.12f},
        {1, false, 0.03, 0.03f, 0.12f, 0.75f},
        {1, false, 0.03, 0.05f, 0.12f, 1 - 0.03f / 0.12f},
        {0.9f, true, 0.03, 0.05f, 0.12f, 1},  // held at the top
        {0.9f, true, 0.05, 0.05f, 0.12f, 1},  // clamped at the target
        {0.1f, false, 0.03, 0.05f, 0.12f, 0},  // and at the bottom
        {0.1f, false, 0.05, 0.05f, 0.12f, 0},
        {0.5f, true, 0, 1.0f / 60, 0.12f, 0.5f},  // no time, no move
        {0.5f, true, -1, 0.05f, 0.12f, 0.5f},     // time never runs backwards
        {0.5f, false, 0.1, 0.1f, 0, 0},           // no duration: the target at once
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tk::next_animation_level(c.level, c.target, c.since, c.stable_dt, c.duration), c.expected, 1e-6)
            << c.level << " " << c.target << " " << c.since << " " << c.stable_dt;
    // A full fade takes 0.12 s of frame time: eight frames at 60 per second.
    float level = 0;
    int frames = 0;
    // Ends because the level is clamped to exactly 1. Each frame adds about 0.139, so seven frames
    // reach 0.972 and the eighth passes the target.
    while (level < 1) {
        level = tk::next_animation_level(level, true, 1.0 / 60, 1.0f / 60, 0.12f);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

// Equal chains of values must give equal identities, or a widget would lose its state between
// frames. The steps in between, their values and the starting identity all count, and even an
// empty text gives a new identity.
TEST(Identity, DerivedIdentitiesDependOnTheirValues) {
    const tk::Id area(1234);
    EXPECT_EQ(area.with("btn").with("Installer"), area.with("btn").with("Installer"));
    EXPECT_NE(area.with("btn").with("Installer"), area.with("Installer"));
    EXPECT_NE(area.with("btn").with("Installer"), area.with("btn").with("Fermer"));
    EXPECT_NE(area.with(""), area);
    // Numbers can tell apart items that share a name, such as the rows of a list.
    EXPECT_NE(area.with("x").with(std::uint64_t{1}), area.with("x").with(std::uint64_t{2}));
    EXPECT_NE(tk::Id(1).with("a"), tk::Id(2).with("a"));
}

}  // namespace
}  // namespace vornel::test
