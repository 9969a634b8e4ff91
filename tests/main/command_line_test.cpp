// The command line, the program's own name, the mode and the folder rules.

#include <gtest/gtest.h>

#include "engine/paths.h"
#include "main/command_line.h"
#include "main/silent.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

using Args = std::vector<std::wstring>;

TEST(SplitCommandLine, FollowsTheRuntimeRules) {
    struct {
        const wchar_t* line;
        Args expected;
    } cases[] = {
        {L"prog.exe --silent --dir C:\\x", {L"prog.exe", L"--silent", L"--dir", L"C:\\x"}},
        {L"\"C:\\Program Files\\p.exe\" a", {L"C:\\Program Files\\p.exe", L"a"}},
        {L"\"C:\\a\\D\u00e9sinstaller Vornel.exe\" --uninstall --silent",
         {L"C:\\a\\D\u00e9sinstaller Vornel.exe", L"--uninstall", L"--silent"}},
        {L"p --dir \"C:\\Mes Jeux\\\"", {L"p", L"--dir", L"C:\\Mes Jeux\""}},  // \" is a literal quote
        {L"p --dir \"C:\\Mes Jeux\\\\\"", {L"p", L"--dir", L"C:\\Mes Jeux\\"}},
        {L"p a\\\\b \"c\"\"d\"", {L"p", L"a\\\\b", L"c\"d"}},
        {L"p \"\" x", {L"p", L"", L"x"}},
        {L"p\t  a   b  ", {L"p", L"a", L"b"}},
        {L"C:\\a\\p.exe\"x\" y", {L"C:\\a\\p.exex", L"y"}},  // the program name takes no escapes
        {L"", {L""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.expected) << narrow(c.line);
}

// The stem feeds the choice of uninstall mode, which is why accented capitals must be lowered as
// well: É becomes é. A leading dot starts a name, not an extension, so ".hidden" stays whole. A
// path without a file name, or no path at all, gives an empty stem.
TEST(ProgramStem, LastExtensionGoesAndTheRestIsLowerCased) {
    struct {
        std::optional<std::wstring> path;
        std::string stem;
    } cases[] = {
        {L"C:\\x\\Vornel-Installateur.exe", "vornel-installateur"},
        {L"C:\\x\\D\u00e9sinstaller Vornel.exe", "désinstaller vornel"},
        {L"C:\\x\\D\u00c9SINSTALLER VORNEL.EXE", "désinstaller vornel"},
        {L"C:\\x\\setup.old.exe", "setup.old"},
        {L"C:\\x\\.hidden", ".hidden"},
        {L"C:\\x\\noext", "noext"},
        {L"C:\\", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(program_stem(c.path), c.stem);
}

// Either source is enough: the exact option, or a stem that contains "uninstall" or is the French
// uninstaller's name. "installer" has no "uninstall" in it and stays in install mode. The stems
// are written in lower case because program_stem delivers them so.
TEST(UninstallMode, ByOptionOrByTheFileStem) {
    struct {
        Args args;
        std::string stem;
        bool expected;
    } cases[] = {
        {{L"p"}, "vornel-installateur", false},
        {{L"p", L"--uninstall"}, "vornel-installateur", true},
        {{L"p", L"--UNINSTALL"}, "vornel-installateur", false},  // options match exactly
        {{L"p"}, "désinstaller vornel", true},
        {{L"p"}, "uninstaller", true},
        {{L"p"}, "vornel-uninstall", true},
        {{L"p"}, "installer", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decide_uninstall_mode(c.args, c.stem), c.expected) << c.stem;
}

TEST(Options, FlagsAndValuesAnywhereOnTheLine) {
    // Starts from the default options and applies one change, so each case below spells out just
    // what differs from a plain install.
    const auto options = [](auto change) {
        InstallOptions o;
        change(o);
        return o;
    };
    const InstallOptions all;  // every option on, no shortcut folder
    struct {
        Args args;
        std::string stem;
        bool silent;
        // The folder exactly as typed; slashes and relative paths are dealt with later, in
        // choose_install_dir.
        std::optional<std::wstring> dir;
        InstallOptions options;
        std::optional<std::wstring> capture_path;
        std::optional<std::string> scene;
    } cases[] = {
        {{L"p"}, "vornel-installateur", false, std::nullopt, all, std::nullopt, std::nullopt},
        {{L"p", L"--no-registry"}, "", false, std::nullopt,
         options([](InstallOptions& o) { o.register_ = o.associate = false; }), std::nullopt, std::nullopt},
        {{L"p", L"--no-association"}, "", false, std::nullopt,
         options([](InstallOptions& o) { o.associate = false; }), std::nullopt, std::nullopt},
        {{L"p", L"--no-desktop", L"--no-shortcuts"}, "", false, std::nullopt,
         options([](InstallOptions& o) { o.desktop = o.shortcuts = false; }), std::nullopt, std::nullopt},
        // "--dir --silent": the folder is "--silent" and the run is silent too.
        {{L"p", L"--dir", L"--silent"}, "", true, L"--silent", all, std::nullopt, std::nullopt},
        // The first value wins; "--shortcut-dir" as the last argument has no value.
        {{L"p", L"--dir", L"A", L"--dir", L"B", L"--shortcut-dir"}, "", false, L"A", all, std::nullopt, std::nullopt},
        {{L"p", L"--dir"}, "", false, std::nullopt, all, std::nullopt, std::nullopt},
        // Options match exactly; a value is taken unchanged.
        {{L"p", L"--dir=C:\\x", L"--Silent", L"--shortcut-dir", L"R/"}, "", false, std::nullopt,
         options([](InstallOptions& o) { o.shortcut_root = L"R/"; }), std::nullopt, std::nullopt},
        {{L"p", L"--shot", L"a.png", L"--state", L"done", L"--silent"}, "", true, std::nullopt, all, L"a.png", "done"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& arg : c.args) line += narrow(arg) + " ";
        // Adds the arguments to every failure message of this iteration, since the checks below do
        // not say which case they belong to.
        SCOPED_TRACE(line);
        const CommandLine command = parse_command_line(c.args, c.stem);
        EXPECT_EQ(command.silent, c.silent);
        EXPECT_EQ(command.dir, c.dir);
        EXPECT_EQ(command.options.shortcut_root, c.options.shortcut_root);
        EXPECT_EQ(command.options.shortcuts, c.options.shortcuts);
        EXPECT_EQ(command.options.desktop, c.options.desktop);
        // "--no-registry" must clear both this flag and the next one, whereas "--no-association"
        // clears the next one alone.
        EXPECT_EQ(command.options.register_, c.options.register_);
        EXPECT_EQ(command.options.associate, c.options.associate);
        EXPECT_EQ(command.capture_path, c.capture_path);
        EXPECT_EQ(command.scene, c.scene);
    }
}

// All trailing backslashes go, even the one that marks a root: "C:\" shrinks to "C:" and "\" to an
// empty string. The folder choice below relies on these two forms for roots. Relative paths stay
// relative here.
TEST(InstallDirNormalisation, SlashesBecomeBackslashesAndTrailingOnesGo) {
    struct {
        const wchar_t* dir;
        const wchar_t* expected;
    } cases[] = {
        {L"C:/Jeux/Vornel/", L"C:\\Jeux\\Vornel"},
        {L"C:\\", L"C:"},
        {L"\\", L""},
        {L"C:\\Jeux\\\\\\", L"C:\\Jeux"},
        {L"rel/dir", L"rel\\dir"},
        {L"--silent", L"--silent"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_install_dir(c.dir), c.expected) << narrow(c.dir);
    EXPECT_EQ(normalize_install_dir(std::wstring(L"C:\\a") + wchar_t(0xD800)), L"C:\\a\uFFFD");
}

TEST(InstallDirChoice, TheFolderIsMadeAbsoluteFromTheCurrentOne) {
    TempDir temp;
    make_dirs(temp / L"cwd");
    const std::wstring cwd = temp / L"cwd";
    // The drive letter and colon, taken from the temporary folder because that folder need not be
    // on drive C.
    const std::wstring drive = cwd.substr(0, 2);
    struct {
        std::wstring dir;
        std::wstring expected;
    } cases[] = {
        {L"sub\\Vornel", cwd + L"\\sub\\Vornel"},
        {L"sub/Vornel/", cwd + L"\\sub\\Vornel"},
        {L".", cwd},
        {L"..\\Vornel", temp / L"Vornel"},
        {L"a\\..\\Vornel", cwd + L"\\Vornel"},
        {L"--silent", cwd + L"\\--silent"},
        {L"\\Jeux\\Vornel", drive + L"\\Jeux\\Vornel"},  // the current drive's root
        {L"C:\\Jeux\\Vornel", L"C:\\Jeux\\Vornel"},
        // Roots and drives stay what the install refuses; "C:" is not drive C's current folder.
        {L"C:\\x\\..", L"C:"},
        {L"C:\\x\\..\\", L"C:"},
        {L"C:\\", L"C:"},
        {L"C:", L"C:"},
        {L"\\", L""},
    };
    // The current folder belongs to the whole process, so it is saved here and put back after the
    // loop.
    wchar_t saved[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(cwd.c_str()));
    // The loop uses EXPECT rather than ASSERT: a failed ASSERT would return at once and skip the
    // restore below.
    for (const auto& c : cases) {
        CommandLine command = parse_command_line({L"p", L"--dir", c.dir}, "vornel-installateur");
        EXPECT_EQ(choose_install_dir(command, "vornel-installateur", std::nullopt), c.expected) << narrow(c.dir);
    }
    // Must come before temp is destroyed, since Windows does not remove a folder that is a
    // process's current one.
    SetCurrentDirectoryW(saved);
}

// Three is a minimum width: 4 gets two spaces in front, while 12.34 prints as 1234 and lengthens
// the line. 0.125 is exact in binary, so 12.5 is a true tie and goes down to 12, where rounding
// half up would print 13.
TEST(ConsoleProgress, PercentRoundedHalfToEvenInAFieldOfThree) {
    struct {
        float fraction;
        const char* expected;
    } cases[] = {
        {0.04f, "[  4 %] x"},  {0.12f, "[ 12 %] x"},  {0.35f, "[ 35 %] x"},   {0.6f, "[ 60 %] x"},
        {0.72f, "[ 72 %] x"},  {0.88f, "[ 88 %] x"},  {1.0f, "[100 %] x"},    {0.0f, "[  0 %] x"},
        {0.125f, "[ 12 %] x"},  // 12.5 goes to the even neighbour
        {0.135f, "[ 14 %] x"},  // 13.5 (in 32-bit floats) goes to 14
        {0.005f, "[  0 %] x"},  {12.34f, "[1234 %] x"},  // longer numbers are not cut
    };
    for (const auto& c : cases) EXPECT_EQ(format_progress_line(c.fraction, "x"), c.expected) << c.fraction;
    // Accents and the ellipsis in the message must come through unchanged after the percentage.
    EXPECT_EQ(format_progress_line(0.1f, "Vérification…"), "[ 10 %] Vérification…");
}

}  // namespace
}  // namespace vornel::test
