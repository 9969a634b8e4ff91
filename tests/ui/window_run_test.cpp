// The installer's window run as a user or a script starts it: capture mode
// for every scene and format, the window itself (title, size, style), and
// the box shown when the window cannot open.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// Compared exactly, alpha included, so a theme change of a single unit in one channel fails every
// capture test that checks the frame.
constexpr Image::Pixel PANEL{15, 15, 16, 255};
constexpr Image::Pixel BAND{9, 9, 10, 255};
constexpr Image::Pixel LINE{35, 35, 38, 255};

// Replaces WINDIR for the started program, so that it finds the fonts the test laid out rather
// than those of the machine.
RunOptions with_windir(const std::wstring& windir) {
    RunOptions options;
    options.env[L"WINDIR"] = windir;
    return options;
}

// The exit code says nothing about whether a picture was saved: it is 0 for a refused format too.
// Callers have to look at the output, the error text or the file itself.
ProcessResult capture(const std::wstring& shot, const std::wstring& extra, const RunOptions& options) {
    return run_window_program(installer_exe(), L"--shot " + quote_arg(shot) + (extra.empty() ? L"" : L" " + extra), options);
}

// The frame every screen shares: the panel, the footer line, the band.
void expect_common_frame(const Image& image) {
    // The size comes first because the samples below reach x = 559 and y = 379, the last column
    // and row. A failed ASSERT leaves only this function, and the calling test goes on after it.
    ASSERT_EQ(image.width, 560);
    ASSERT_EQ(image.height, 380);
    // Both edges and one column between them, so a footer that stops short of either side is
    // noticed. Row 315 is the last of the panel, 316 the one-pixel line, 317 the first of the band
    // and 379 the last.
    for (const int x : {0, 200, 559}) {
        EXPECT_EQ(image.at(x, 315), PANEL) << x;
        EXPECT_EQ(image.at(x, 316), LINE) << x;
        EXPECT_EQ(image.at(x, 317), BAND) << x;
        EXPECT_EQ(image.at(x, 379), BAND) << x;
    }
    EXPECT_EQ(image.at(0, 0), PANEL);
    EXPECT_EQ(image.at(559, 0), PANEL);
}

TEST(CaptureRun, EveryScenePicturesTheWindow) {
    FontsFolder fonts(inter_pair());
    TempDir temp;
    // The last two names are deliberate misfits, one in the wrong case and one unknown: they too
    // must end in a normal picture. Only the shared frame is checked, not which screen was drawn.
    const char* scenes[] = {"welcome", "update", "reinstall", "progress", "done", "done-warn",
                            "uninstall", "uninstalled", "error", "Welcome", "nothing-like-it"};
    for (const char* scene : scenes) {
        const std::wstring shot = temp / (widen(scene) + L".png");
        const ProcessResult run = capture(shot, L"--state " + widen(scene), with_windir(fonts.windir.path()));
        EXPECT_EQ(run.exit_code, 0u) << scene;
        EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n") << scene;
        EXPECT_EQ(run.err, "") << scene;
        const auto image = read_image(shot);
        ASSERT_TRUE(image) << scene;
        expect_common_frame(*image);
    }
}

// The folder is made without a font pair, unlike the test above. The frame samples hold no text,
// so they show that the run gets through to a picture, not what the letters look like.
TEST(CaptureRun, WithoutAnyFontTheBuiltInOneDraws) {
    FontsFolder no_fonts;
    TempDir temp;
    for (const wchar_t* scene : {L"welcome", L"done-warn", L"error"}) {
        const std::wstring shot = temp / (std::wstring(scene) + L".png");
        const ProcessResult run = capture(shot, L"--state " + std::wstring(scene), with_windir(no_fonts.windir.path()));
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n");
        const auto image = read_image(shot);
        ASSERT_TRUE(image);
        expect_common_frame(*image);
    }
}

TEST(CaptureRun, UnreadableFontBytesDoNotStopTheWindow) {
    FontsFolder broken;
    write_file(broken.fonts() + L"\\Inter-Regular.ttf", "not a font at all, just some text bytes");
    // The count constructor is needed here: a literal of zero bytes would end at the first one and
    // leave the file empty. The two files are thus broken in different ways, one with readable
    // text and one with nothing but zeros.
    write_file(broken.fonts() + L"\\Inter-SemiBold.ttf", std::string(64, '\0'));
    TempDir temp;
    // With no extra argument there is no --state either, so this pictures the screen the installer
    // chooses by itself.
    const ProcessResult run = capture(temp / L"shot.png", L"", with_windir(broken.windir.path()));
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.out, "capture enregistrée : " + narrow(temp / L"shot.png") + "\n");
    const auto image = read_image(temp / L"shot.png");
    ASSERT_TRUE(image);
    expect_common_frame(*image);
}

TEST(CaptureRun, TheExtensionChoosesTheFormat) {
    TempDir temp;
    struct Case {
        const wchar_t* name;
        // The first bytes the saved file must have. The hex escape ends at the P, which is no hex
        // digit, so the PNG mark is four bytes long. The upper-case name shows that case does not
        // matter, and .apng has to start like any PNG.
        std::string magic;
    } cases[] = {{L"a.bmp", "BM"}, {L"b.PNG", "\x89PNG"}, {L"c.apng", "\x89PNG"}};
    for (const Case& c : cases) {
        const ProcessResult run = capture(temp / c.name, L"--state done", {});
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.out, "capture enregistrée : " + narrow(temp / c.name) + "\n");
        EXPECT_EQ(run.err, "");
        const auto bytes = read_file(temp / c.name);
        ASSERT_TRUE(bytes) << narrow(c.name);
        // A file shorter than its mark gives a shorter substring, which fails the comparison
        // instead of reading past the end.
        EXPECT_EQ(bytes->substr(0, c.magic.size()), c.magic);
        const auto image = read_image(temp / c.name);
        ASSERT_TRUE(image);
        expect_common_frame(*image);
    }
}

TEST(CaptureRun, AnotherExtensionOrNoneSavesNothing) {
    TempDir temp;
    struct Case {
        const wchar_t* name;
        // What follows "capture impossible : " on the error stream. The extension is quoted
        // without its dot, and a name with no extension gets a sentence of its own.
        std::string reason;
    } cases[] = {
        {L"shot.jpg", "le format « jpg » n'est pas pris en charge (png ou bmp attendu)"},
        {L"shot.jpeg", "le format « jpeg » n'est pas pris en charge (png ou bmp attendu)"},
        {L"shot", "le nom du fichier n'a pas d'extension (png ou bmp attendu)"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = capture(temp / c.name, L"--state welcome", {});
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "capture impossible : " + c.reason + "\n");
    }
    // The extension is accepted this time, so the refusal comes from the writing. It is the parent
    // folder that does not exist, hence the path error and not the one for a missing file.
    const ProcessResult missing = capture(temp / L"missing\\shot.png", L"", {});
    EXPECT_EQ(missing.exit_code, 0u);
    EXPECT_EQ(missing.err, "capture impossible : impossible d'écrire " + narrow(temp / L"missing\\shot.png") + " : " +
                               os_error_text(ERROR_PATH_NOT_FOUND) + "\n");
    // Looked at once after all four runs: no picture may remain, whether partial or under another
    // name.
    EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{});
}

// --- The window ---------------------------------------------------------------

TEST(WindowRun, TheWindowIsFixedCentredAndTitledByMode) {
    struct Case {
        std::wstring args;
        std::wstring title;
    } cases[] = {{L"", L"Installer Vornel"}, {L"--uninstall", L"D\u00e9sinstaller Vornel"}};
    for (const Case& c : cases) {
        TempDir temp;
        auto child = start_window_program(installer_exe(), c.args + L" --dir " + quote_arg(temp / L"Vornel"));
        const HWND hwnd = child->find_window(c.title);
        ASSERT_TRUE(hwnd) << narrow(c.title);

        RECT client{};
        // The client area leaves out the title bar and borders, so it has the same 560 × 380 as a
        // capture.
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right - client.left, 560);
        EXPECT_EQ(client.bottom - client.top, 380);
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        EXPECT_EQ(style & WS_THICKFRAME, 0) << "resizable";
        EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "maximize button";
        EXPECT_NE(style & WS_MINIMIZEBOX, 0);
        EXPECT_NE(style & WS_SYSMENU, 0);

        RECT outer{};
        GetWindowRect(hwnd, &outer);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT work = monitor.rcWork;
        // The sum of two opposite edges is twice the centre, which avoids halves. A window from
        // 677 to 1243 on a work area from 0 to 1920 gives 1920 on both sides. A difference of 2
        // allows the centre to be one pixel off, as rounding may need.
        EXPECT_LE(std::abs((outer.left + outer.right) - (work.left + work.right)), 2);
        EXPECT_LE(std::abs((outer.top + outer.bottom) - (work.top + work.bottom)), 2);

        // Nothing else happens until the window is asked to close, which then
        // closes at once on this screen.
        Sleep(300);
        EXPECT_TRUE(child->running());
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        const ProcessResult run = child->wait(20000);
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

TEST(WindowRun, AStateWithoutAShotTakesNoPicture) {
    TempDir temp;
    RunOptions options;
    // The folder starts empty and is the working directory, so a picture saved under some relative
    // name would turn up in the listings below.
    options.cwd = temp.path();
    auto child = start_window_program(installer_exe(), L"--state done --dir " + quote_arg(temp / L"Vornel"), options);
    const HWND hwnd = child->find_window(L"Installer Vornel");
    ASSERT_TRUE(hwnd);
    // The same state with a shot, started after it and run to its end: a
    // capture takes its picture and closes by itself, so by the time this
    // one has, a window that captured without being asked would have done
    // the same.
    TempDir reference;
    RunOptions reference_options;
    // A folder of its own: the reference picture must not land in the one that has to stay empty.
    reference_options.cwd = reference.path();
    const ProcessResult capture = run_window_program(
        installer_exe(),
        L"--state done --dir " + quote_arg(reference / L"Vornel") + L" --shot " + quote_arg(reference / L"vue.png"),
        reference_options);
    ASSERT_EQ(capture.exit_code, 0u) << capture.err;
    // The exit code alone would not do, since a failed capture also ends with 0. Without this file
    // the reference run proves nothing about the first window.
    ASSERT_TRUE(exists(reference / L"vue.png")) << capture.out << capture.err;
    EXPECT_TRUE(child->running());
    EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{});
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    const ProcessResult run = child->wait(20000);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Listed a second time because a picture could also be written while the window closes.
    EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{});
}

// --- The window that cannot open ------------------------------------------------

std::wstring box_text(HWND box) {
    // The message of a message box is its static control 0xFFFF.
    wchar_t buffer[4096];
    // The count leaves out the final null. It is 0 when the text cannot be read, which gives an
    // empty string, and a message of 4096 characters or more would be cut.
    const UINT n = GetDlgItemTextW(box, 0xFFFF, buffer, 4096);
    return std::wstring(buffer, n);
}

TEST(WindowRun, WithoutOpenGLOneBoxSaysSoAndTheRunEndsNormally) {
    TempDir temp;
    // Wine's switch for a system DLL, for this copy of the installer only:
    // the one library the window needs is gone.
    const std::wstring name = unique_name(L"Vornel-Installateur-sans-opengl", L".exe");
    copy_file(installer_exe(), temp / name);
    ProgramDllOverrides overrides(name, {{L"opengl32", L""}});
    // The command at the end names the installer by a fixed file name, although this copy runs
    // under another one. The text is the same for both modes.
    const std::string expected = "La fenêtre de l'installateur n'a pas pu s'ouvrir (OpenGL ne se charge pas : " +
                                 os_error_text(ERROR_MOD_NOT_FOUND) +
                                 ").\n\nTu peux aussi installer Vornel sans fenêtre :\nVornel-Installateur.exe --silent";
    // The trailing space separates the option from --shot, which is appended directly.
    for (const std::wstring& mode : {std::wstring(L""), std::wstring(L"--uninstall ")}) {
        const std::wstring shot = temp / L"never.png";
        auto child = start_window_program(temp / name, mode + L"--shot " + quote_arg(shot));
        const HWND box = child->find_window(L"Vornel");
        ASSERT_TRUE(box);
        EXPECT_EQ(narrow(box_text(box)), expected);
        // The box is the only window of the process: no half-opened installer window stays behind
        // it.
        EXPECT_EQ(process_windows(child->pid()).size(), 1u);
        // This is what the box receives when its OK button is pressed. It is posted, so the test
        // does not block while the box closes.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        const ProcessResult run = child->wait(20000);
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.out, "");
        // The box alone reports the failure: even with --shot, no capture message is printed.
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(exists(shot));
    }
}

}  // namespace
}  // namespace vornel::test
