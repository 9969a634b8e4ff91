// The shortcut script: its text, how PowerShell is started with it, and the
// message drawn from a failed run. The runs here start the build folder's own
// stand-in powershell.exe by its path; shortcuts_e2e_test starts the one in
// the prefix's system folder.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "engine/install.h"
#include "engine/shortcuts.h"
#include "engine/test_seams.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// The script as it must reach PowerShell, placeholders still open.
constexpr std::string_view TEMPLATE = R"PS($ErrorActionPreference = 'Stop'
$sh = New-Object -ComObject WScript.Shell
$dir = {}
$name = {}
function Make([string]$folder) {
  if (-not (Test-Path -LiteralPath $folder)) { New-Item -ItemType Directory -Path $folder -Force | Out-Null }
  $l = $sh.CreateShortcut((Join-Path $folder $name))
  $l.TargetPath = {}
  $l.WorkingDirectory = $dir
  $l.IconLocation = {} + ',0'
  $l.Description = {}
  $l.Save()
}
function Drop([string]$folder) {
  $p = Join-Path $folder $name
  if (Test-Path -LiteralPath $p) {
    $t = $sh.CreateShortcut($p).TargetPath
    if ($t -and $t.ToLower().StartsWith(($dir + '\').ToLower())) { Remove-Item -LiteralPath $p -Force }
  }
}
$programs = {}
$desktop = {}
if (${}) { Make $programs } else { Drop $programs }
if (${}) { Make $desktop } else { Drop $desktop }
)PS";

// Already in its quoted form: the apostrophe of the tagline is written twice inside the single
// quotes.
constexpr std::string_view TAGLINE_LITERAL = "'L''atelier pour créer ton metroidvania, sans code.'";
// Left without quotes so that PowerShell evaluates it. When a shortcut root is given, a quoted
// path takes its place.
constexpr std::string_view USER_PROGRAMS = "[Environment]::GetFolderPath('Programs')";
constexpr std::string_view USER_DESKTOP = "[Environment]::GetFolderPath('Desktop')";

// dir_literal is the install folder as a quoted literal; the target and the
// icon are that folder with the file name added inside the quotes.
std::string expected_script(std::string_view dir_literal, std::string_view programs, std::string_view desktop,
                            bool make_programs, bool make_desktop) {
    // Drops the closing quote so that a file name can be added before it is put back: 'C:\V'
    // becomes 'C:\V and then 'C:\V\Vornel.exe'. Quotes doubled inside the folder stay doubled.
    const std::string inside(dir_literal.substr(0, dir_literal.size() - 1));
    // The nine values fill the nine open places strictly in order, so a line moved in the template
    // means moving its value here. The last two follow a dollar sign and give $true or $false.
    return fill(TEMPLATE, {dir_literal, "'Vornel.lnk'", inside + "\\Vornel.exe'", inside + "\\Vornel.ico'",
                           TAGLINE_LITERAL, programs, desktop, make_programs ? "true" : "false",
                           make_desktop ? "true" : "false"});
}

std::wstring fake_powershell() { return build_path(L"fake_powershell\\powershell.exe"); }

// Low byte first, with no mark in front: é, U+00E9, gives E9 00. A character beyond U+FFFF is two
// units in a Windows wide string and so gives four bytes.
std::string utf16le(const std::string& utf8) {
    std::string bytes;
    for (const wchar_t unit : widen(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

// The stand-in is told what to do through this process's environment, which
// the engine passes on unchanged; each test program is a process of its own.
class FakePowershell : public ::testing::Test {
protected:
    // The list is what gets cleared between cases. A setting used by a case but absent from here
    // would still be in force for the cases after it.
    static constexpr const wchar_t* SETTINGS[] = {L"VORNEL_FAKE_PS_RECORD", L"VORNEL_FAKE_PS_STDOUT",
                                                  L"VORNEL_FAKE_PS_STDERR", L"VORNEL_FAKE_PS_EXIT",
                                                  L"VORNEL_FAKE_PS_ACT"};
    void SetUp() override {
        // Clears first, since this process may have inherited some of these variables; the record
        // folder is set only afterwards, or it would be cleared too.
        TearDown();
        set(L"VORNEL_FAKE_PS_RECORD", record.path());
    }
    void TearDown() override {
        for (const wchar_t* name : SETTINGS) SetEnvironmentVariableW(name, nullptr);
    }
    static void set(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }

    // The script as the stand-in decoded it from its command line, as UTF-8.
    std::string decoded_script() {
        // A script.invalid file is itself a failure, and its content is shown as the reason. It is
        // read only when the check fails, so the empty optional is not dereferenced.
        const auto invalid = read_file(record / L"script.invalid");
        EXPECT_FALSE(invalid) << *invalid;
        const auto bytes = read_file(record / L"script.bin");
        // A text that no expected script equals, so the comparison in the calling case fails with
        // a readable cause instead of reading an empty optional.
        if (!bytes) return "<not started>";
        // Two bytes make one unit. Each goes through unsigned char, because a signed 0xE9 would
        // widen to 0xFFE9 and spoil the high byte.
        std::wstring units(bytes->size() / 2, L'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<wchar_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                            (static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8));
        return narrow(units);
    }

    // Runs a failing script whose standard error holds these bytes.
    std::string message_for(const std::string& standard_error, const wchar_t* exit_code = L"1") {
        // The variable holds the path of a file, not the bytes, so the text can be several
        // megabytes long or invalid UTF-8.
        write_file(files / L"stderr", standard_error);
        set(L"VORNEL_FAKE_PS_STDERR", files / L"stderr");
        set(L"VORNEL_FAKE_PS_EXIT", exit_code);
        // The script text does not matter here: the result comes from the exit code set above,
        // which is why "0" gives success with this same script. Both settings stay until the next
        // call replaces them or the case ends.
        const Status status = run_shortcut_script(fake_powershell(), "exit 1\n");
        if (status) return "<success>";
        return status.error().text;
    }

    TempDir record;
    TempDir files;
};

// PowerShell takes ' ‘ ’ ‚ and ‛ alike as single quotes, so any of them could end a literal. Each
// is written twice as itself: ’ becomes ’’, not ''. Dollar signs, backquotes, double quotes and
// the prime ′ mean nothing inside single quotes and stay as they are.
TEST(PowershellQuote, DoublesTheFiveSingleQuotesAndNothingElse) {
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Jeux d'été", "'Jeux d''été'"},
        {"Jeux d’été", "'Jeux d’’été'"},
        {"", "''"},
        {"‘a’ ‚b‛ '", "'‘‘a’’ ‚‚b‛‛ '''"},
        {"$env:X `n \"q\" \\ ; # ”“ ′", "'$env:X `n \"q\" \\ ; # ”“ ′'"},  // no other character is special
        {"Zoé 🎮", "'Zoé 🎮'"},
    };
    for (const auto& c : cases) EXPECT_EQ(powershell_quote(c.text), c.expected) << c.text;
}

// Written by hand rather than built by expected_script, so a mistake in the shared template or in
// the order of its values cannot hide. The apostrophe of the folder must be doubled in all three
// places where the path appears.
TEST(ShortcutScript, OneCaseWrittenOutWhole) {
    InstallOptions options;
    options.dir = L"C:\\Apps\\Atelier d'\u00e9t\u00e9";
    EXPECT_EQ(shortcut_script(options, true), R"PS($ErrorActionPreference = 'Stop'
$sh = New-Object -ComObject WScript.Shell
$dir = 'C:\Apps\Atelier d''été'
$name = 'Vornel.lnk'
function Make([string]$folder) {
  if (-not (Test-Path -LiteralPath $folder)) { New-Item -ItemType Directory -Path $folder -Force | Out-Null }
  $l = $sh.CreateShortcut((Join-Path $folder $name))
  $l.TargetPath = 'C:\Apps\Atelier d''été\Vornel.exe'
  $l.WorkingDirectory = $dir
  $l.IconLocation = 'C:\Apps\Atelier d''été\Vornel.ico' + ',0'
  $l.Description = 'L''atelier pour créer ton metroidvania, sans code.'
  $l.Save()
}
function Drop([string]$folder) {
  $p = Join-Path $folder $name
  if (Test-Path -LiteralPath $p) {
    $t = $sh.CreateShortcut($p).TargetPath
    if ($t -and $t.ToLower().StartsWith(($dir + '\').ToLower())) { Remove-Item -LiteralPath $p -Force }
  }
}
$programs = [Environment]::GetFolderPath('Programs')
$desktop = [Environment]::GetFolderPath('Desktop')
if ($true) { Make $programs } else { Drop $programs }
if ($true) { Make $desktop } else { Drop $desktop }
)PS");
}

// The folder holds no line break, so each line feed counted belongs to the template itself.
TEST(ShortcutScript, TemplateIsTwentyFourAsciiLinesWithLineFeedsOnly) {
    InstallOptions options;
    options.dir = L"C:\\V";
    const std::string script = shortcut_script(options, true);
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 24);
    EXPECT_EQ(script.back(), '\n');
    EXPECT_EQ(script.find('\r'), std::string::npos);
}

// The label and the four inputs come first, then the five expected pieces. In the table,
// make_programs equals create, and make_desktop is true only when both create and desktop are.
struct ScriptCase {
    const char* what;
    std::wstring dir;
    std::optional<std::wstring> shortcut_root;
    bool desktop;
    bool create;
    std::string dir_literal;
    std::string programs;
    std::string desktop_expression;
    bool make_programs;
    bool make_desktop;
};

const ScriptCase SCRIPT_CASES[] = {
    {"no shortcut root", L"C:\\Users\\Zo\u00e9\\AppData\\Local\\Programs\\Vornel", std::nullopt, true, true,
     "'C:\\Users\\Zoé\\AppData\\Local\\Programs\\Vornel'", std::string(USER_PROGRAMS), std::string(USER_DESKTOP), true,
     true},
    {"a shortcut root", L"C:\\Apps\\Vornel", L"D:\\Raccourcis", true, true, "'C:\\Apps\\Vornel'",
     "'D:\\Raccourcis\\Menu Démarrer'", "'D:\\Raccourcis\\Bureau'", true, true},
    {"a shortcut root ending with a backslash", L"C:\\Apps\\Vornel", L"D:\\R\\", true, true, "'C:\\Apps\\Vornel'",
     "'D:\\R\\Menu Démarrer'", "'D:\\R\\Bureau'", true, true},
    {"a shortcut root ending with a slash", L"C:\\Apps\\Vornel", L"D:/R/", true, true, "'C:\\Apps\\Vornel'",
     "'D:/R/Menu Démarrer'", "'D:/R/Bureau'", true, true},
    {"desktop off", L"C:\\Apps\\Vornel", std::nullopt, false, true, "'C:\\Apps\\Vornel'", std::string(USER_PROGRAMS),
     std::string(USER_DESKTOP), true, false},
    {"create false", L"C:\\Apps\\Vornel", std::nullopt, true, false, "'C:\\Apps\\Vornel'", std::string(USER_PROGRAMS),
     std::string(USER_DESKTOP), false, false},
    {"create false, desktop off, a root", L"C:\\Apps\\Vornel", L"E:\\S", false, false, "'C:\\Apps\\Vornel'",
     "'E:\\S\\Menu Démarrer'", "'E:\\S\\Bureau'", false, false},
    {"quotes, $, backquote, double quote and letters in both folders",
     L"C:\\Jeux d'\u00e9t\u00e9\\L\u2019atelier $HOME `n \"x\" \u0152uvre \u4f5c\u54c1 \U0001F3AE",
     L"D:\\Zo\u00e9's \u2018$x\u2019 `\"",
     true, true, "'C:\\Jeux d''été\\L’’atelier $HOME `n \"x\" Œuvre 作品 🎮'",
     "'D:\\Zoé''s ‘‘$x’’ `\"\\Menu Démarrer'", "'D:\\Zoé''s ‘‘$x’’ `\"\\Bureau'", true, true},
    {"an unpaired surrogate in the folder", std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b", std::nullopt, true, true,
     "'C:\\a\xEF\xBF\xBD" "b'", std::string(USER_PROGRAMS), std::string(USER_DESKTOP), true, true},
};

TEST_F(FakePowershell, PowershellGetsExactlyTheFilledScriptForEachCase) {
    for (const auto& c : SCRIPT_CASES) {
        SCOPED_TRACE(c.what);
        InstallOptions options;
        options.dir = c.dir;
        options.shortcut_root = c.shortcut_root;
        options.desktop = c.desktop;
        options.shortcuts = false;  // not read here
        const std::string expected =
            expected_script(c.dir_literal, c.programs, c.desktop_expression, c.make_programs, c.make_desktop);
        // The text is compared twice, here as built and below as it arrived, so a failure tells
        // whether the building or the passing on went wrong.
        const std::string script = shortcut_script(options, c.create);
        EXPECT_EQ(script, expected);

        // The record folder serves all the rows. If the program did not start, the file of the row
        // before would otherwise pass for this one's, above all between rows whose scripts differ
        // little.
        DeleteFileW((record / L"script.bin").c_str());
        const Status status = run_shortcut_script(fake_powershell(), script);
        EXPECT_TRUE(status) << (status ? "" : status.error().text);
        EXPECT_EQ(decoded_script(), expected);
        // Low byte first, no byte-order mark, surrogate pairs for U+1F3AE.
        EXPECT_EQ(read_file(record / L"script.bin"), utf16le(expected));
    }
}

TEST_F(FakePowershell, SevenArgumentsInOrderAndTheStandardHandles) {
    ASSERT_TRUE(run_shortcut_script(fake_powershell(), "Write-Output 'é'\n"));
    const std::string args = read_file(record / L"args.txt").value_or("");
    const std::string head = "-NoLogo\n-NoProfile\n-NonInteractive\n-ExecutionPolicy\nBypass\n-EncodedCommand\n";
    // Has to stop the case on a mismatch: with a shorter text, the substr below would start past
    // the end and throw.
    ASSERT_EQ(args.substr(0, head.size()), head);
    const std::string encoded = args.substr(head.size());
    EXPECT_EQ(std::count(encoded.begin(), encoded.end(), '\n'), 1);  // one argument left, unbroken
    // These characters would split or end the argument on a command line, or belong to the URL
    // variant of Base64, which has - and _ in place of + and /.
    EXPECT_EQ(encoded.find_first_of(" \r\"-_"), std::string::npos);
    EXPECT_EQ(decoded_script(), "Write-Output 'é'\n");
    // Standard input from the null device, both outputs through pipes.
    EXPECT_EQ(read_file(record / L"handles.txt"), "char pipe pipe");
}

// "a" is the bytes 61 00, which encode as YQA=. The first three scripts give 2, 4 and 6 bytes and
// so cover the three endings: one equals sign, two, and none. The gamepad is the pair D83C DFAE,
// sent as 3C D8 AE DF.
TEST(PowershellArguments, UnitsLowByteFirstInStandardBase64) {
    struct {
        const char* script;
        const wchar_t* encoded;
    } cases[] = {
        {"a", L"YQA="}, {"ab", L"YQBiAA=="}, {"abc", L"YQBiAGMA"}, {"é", L"6QA="}, {"🎮", L"PNiu3w=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(powershell_arguments(c.script),
                  std::wstring(L"-NoLogo -NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand ") +
                      c.encoded)
            << c.script;
}

// The exit code alone decides: PowerShell can write errors and still end with zero.
TEST_F(FakePowershell, ExitCodeZeroIsSuccessWhateverStandardErrorSays) {
    EXPECT_EQ(message_for("Remove-Item : Accès refusé.\r\n", L"0"), "<success>");
}

TEST_F(FakePowershell, TheMessageComesFromTheFirstRealLineOfStandardError) {
    const std::string e_acute = "é";    // 2 bytes
    const std::string euro = "€";       // 3 bytes
    const std::string gamepad = "🎮";   // 4 bytes
    std::string long_line;
    // Characters of 2, 3 and 4 bytes take turns, so the limit of 200 can only be met by counting
    // characters. The expected text is 599 bytes long and 266 UTF-16 units, and a cut at 200 of
    // either would end earlier.
    for (int i = 0; i < 250; ++i) long_line += i % 3 == 0 ? e_acute : i % 3 == 1 ? euro : gamepad;
    std::string first_200;
    for (int i = 0; i < 200; ++i) first_200 += i % 3 == 0 ? e_acute : i % 3 == 1 ? euro : gamepad;

    // The real line comes after more than 6 MB that must be passed over, and the megabyte after
    // it, with no line feed, must not change the message.
    std::string large;  // several MB of lines that do not count, then the error
    while (large.size() < 6 * 1024 * 1024) large += "#< CLIXML\r\n   \r\n\t\r\n";
    large += "  La vraie erreur\r\n";
    large += std::string(1024 * 1024, 'x');

    // A line ends at a line feed and loses the white space on both sides, Unicode kinds included.
    // It is skipped if nothing is left or if it then starts with #<, so "  #<x" does not count.
    // The first line that remains is cut to 200 characters; if none does, the message is "erreur
    // inconnue". Trimming comes before the cut, or the two leading spaces of the 250-character row
    // would use up part of the limit. Bytes that are not valid UTF-8 become U+FFFD, with the
    // cut-off pair E2 82 giving just one.
    struct {
        const char* what;
        std::string standard_error;
        std::string message;
    } cases[] = {
        {"empty", "", "erreur inconnue"},
        {"only blank and #< lines", "\r\n  \n#< CLIXML\r\n\t\n  #<x\n\n", "erreur inconnue"},
        {"blank lines, then an indented CR LF line",
         "\r\n\r\n   New-Item : Accès refusé au chemin « C:\\x ».\r\nAu caractère Ligne:6\r\n",
         "New-Item : Accès refusé au chemin « C:\\x »."},
        {"the XML after the marker line", "#< CLIXML\r\n<Objs Version=\"1.1.0.1\">\r\n", "<Objs Version=\"1.1.0.1\">"},
        {"no line feed at the end", "\n\nerreur sans fin de ligne", "erreur sans fin de ligne"},
        {"a lone carriage return is blank", "\r\n\r\r\nsuite\r\n", "suite"},
        {"Unicode white space on both sides",
         "\xC2\xA0\xE3\x80\x80\n\xE2\x80\x83 Erreur grave\xE2\x80\xA8\xC2\x85\xE2\x80\xAF\r\n",
         "Erreur grave"},
        {"white space inside stays", "Erreur\xC2\xA0  grave\n", "Erreur\xC2\xA0  grave"},
        {"invalid UTF-8", "Fichier \xFF\xFE introuvable \xE9t\xE9 \xE2\x82!\n",
         "Fichier \xEF\xBF\xBD\xEF\xBF\xBD introuvable \xEF\xBF\xBDt\xEF\xBF\xBD \xEF\xBF\xBD!"},
        {"a line of invalid bytes only", "\n\x80\x80\n", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"250 characters of several bytes each", "\r\n  " + long_line + "  \r\n", first_200},
        {"several megabytes", large, "La vraie erreur"},
    };
    for (const auto& c : cases) {
        // Each row runs twice, straight through the function and then through a real process and
        // its pipe, so a row that fails only in the second points to the reading.
        EXPECT_EQ(script_error_message(c.standard_error), c.message) << c.what;
        EXPECT_EQ(message_for(c.standard_error), c.message) << c.what;
    }
}

TEST_F(FakePowershell, LargeOutputOnBothStreamsIsReadWhileItRuns) {
    // The stand-in alternates 64 KiB chunks of the two streams: a reader that
    // empties one pipe before the other would leave both programs waiting.
    write_file(files / L"stdout", std::string(8 * 1024 * 1024, 'o'));
    set(L"VORNEL_FAKE_PS_STDOUT", files / L"stdout");
    // The message stands after 3 MB of blank lines, so standard error has to be read to its end
    // and not just its first part. The 8 MB for standard output stay set for the second call as
    // well, where success needs the same reading of both pipes.
    EXPECT_EQ(message_for(std::string(3 * 1024 * 1024, '\n') + "Erreur au bout\n"), "Erreur au bout");
    EXPECT_EQ(message_for(std::string(5 * 1024 * 1024, ' '), L"0"), "<success>");
}

TEST_F(FakePowershell, AnyNonZeroExitCodeIsAFailure) {
    // 4294967295 is the largest exit code, all bits set. Held in a signed integer it is -1, so a
    // test for codes above zero would take it for success.
    for (const wchar_t* code : {L"1", L"2", L"255", L"4294967295"})
        EXPECT_EQ(message_for("Erreur\n", code), "Erreur") << narrow(code);
}

// The first row has the folder but no program in it, the second lacks the folder too. Windows has
// separate error codes for these, and both must end in the same words. The text file does exist,
// so its start fails for another reason and shows the system's own text.
TEST(ShortcutScriptStart, AMissingProgramIsNotFound) {
    TempDir temp;
    make_dirs(temp / L"WindowsPowerShell\\v1.0");
    write_file(temp / L"texte.exe", "pas un programme");
    struct {
        std::wstring program;
        std::string message;
    } cases[] = {
        {temp / L"WindowsPowerShell\\v1.0\\powershell.exe", "PowerShell est introuvable (program not found)"},
        {temp / L"absent\\v1.0\\powershell.exe", "PowerShell est introuvable (program not found)"},
        // Any other start failure gives the system's text for its code.
        {temp / L"texte.exe", "PowerShell est introuvable (" + os_error_text(ERROR_BAD_EXE_FORMAT) + ")"},
    };
    for (const auto& c : cases) {
        const Status status = run_shortcut_script(c.program, "exit 0\n");
        // Stops at the first row that succeeds, since a successful status has no error to read on
        // the next line.
        ASSERT_FALSE(status) << narrow(c.program);
        EXPECT_EQ(status.error().text, c.message) << narrow(c.program);
    }
}

TEST(ShortcutScriptStart, TheProgramLivesInTheSystemFolder) {
    wchar_t system[MAX_PATH];
    // On success the length comes back without the closing NUL, so exactly n units form the
    // folder's path.
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(n, 0u);
    DWORD error = 0;
    EXPECT_EQ(system_powershell_path(&error),
              std::wstring(system, n) + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

// The shared PowerShell of the prefix stays where it is for the other tests;
// this thread alone looks for it in a folder where there is none.
TEST(MissingPowershell, TheInstallStillSucceedsWithOneWarning) {
    TempDir temp;
    // Has to be in place before both calls below, the direct one and the one made by the whole
    // install.
    const PowershellOverride absent(temp / L"WindowsPowerShell\\v1.0\\powershell.exe");
    InstallOptions options;
    options.dir = temp / L"Vornel";
    options.shortcut_root = temp / L"Raccourcis";
    options.register_ = false;
    options.associate = false;

    // Called directly, the step reports its failure as an error. The install below meets the same
    // failure and turns it into a warning with its own words in front.
    const Status status = update_shortcuts(options, true);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "PowerShell est introuvable (program not found)");

    std::vector<std::string> steps;
    // The step name arrives as a view, so it is copied into a string to be compared after the
    // install has returned.
    auto result = run_install(options, [&](float, std::string_view step) { steps.emplace_back(step); });
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result.value().warnings,
              std::vector<std::string>{
                  "Les raccourcis n'ont pas pu être créés : PowerShell est introuvable (program not found)"});
    // The whole list is compared in order: the shortcut step is still announced, and "Terminé"
    // still comes last although that step failed.
    EXPECT_EQ(steps, (std::vector<std::string>{"Préparation du dossier…", "Décompression de Vornel…",
                                               "Copie de Vornel…", "Création du programme de désinstallation…",
                                               "Création des raccourcis…", "Terminé"}));
    // The application is in place despite the warning. The shortcut folder is absent, because
    // creating it is the script's work and the script did not run.
    EXPECT_TRUE(exists(options.dir + L"\\Vornel.exe"));
    EXPECT_FALSE(exists(temp / L"Raccourcis"));
}

}  // namespace
}  // namespace vornel::test
