/*
 * Creates or removes the shortcuts by composing a PowerShell script, running it and judging the
 * exit code. The options become literals quoted for PowerShell, which fill the script template;
 * the finished UTF-8 text is converted to UTF-16LE bytes, then to base64, and travels on the
 * command line, so no script file is written. A non-zero exit code leads to the first useful line
 * of standard error, and a failure to start leads to its own message. update_shortcuts drives it
 * all and picks the program: the thread's override if one lives, else the system's PowerShell.
 */
#include "engine/shortcuts.h"

#include <utility>
#include <vector>

#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/child_process.h"
#include "engine/paths.h"
#include "engine/test_seams.h"

namespace vornel {
namespace {

// Each {} is filled in order: install folder, shortcut name, target, icon,
// description, Start-menu folder, Desktop folder, then the two decisions.
// Drop only deletes a shortcut that aims inside this install folder, so a
// Vornel.lnk of another installation is left alone.
constexpr std::string_view SHORTCUT_SCRIPT = R"PS($ErrorActionPreference = 'Stop'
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

// Per thread, so that nothing is shared: set only by PowershellOverride.
thread_local const std::wstring* powershell_override = nullptr;

// PowerShell asks for these folders itself when it runs the script.
constexpr std::string_view USER_PROGRAMS = "[Environment]::GetFolderPath('Programs')";
// Both are expressions that fill puts in unquoted; through powershell_quote they would become
// plain text instead of folder paths.
constexpr std::string_view USER_DESKTOP = "[Environment]::GetFolderPath('Desktop')";

std::string path_text(std::wstring_view folder, std::wstring_view name) {
    return to_utf8_lossy(join_path(folder, name));
}

// Three bytes make four characters, with '=' filling up a short last group. The bytes 41 00 give
// the group 0x410000, whose six-bit parts 16, 16 and 0 read "QQA", then one '='.
std::wstring base64(const std::vector<unsigned char>& bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned group = (unsigned(bytes[i]) << 16) | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u) |
                               (left > 2 ? unsigned(bytes[i + 2]) : 0u);
        out += ALPHABET[(group >> 18) & 63];
        out += ALPHABET[(group >> 12) & 63];
        out += left > 1 ? ALPHABET[(group >> 6) & 63] : '=';
        out += left > 2 ? ALPHABET[group & 63] : '=';
    }
    return out;
}

// The units of the text, low byte first, no byte-order mark: what
// -EncodedCommand expects.
std::vector<unsigned char> utf16le_bytes(std::string_view utf8) {
    const std::wstring units = to_wide(utf8);
    std::vector<unsigned char> bytes;
    bytes.reserve(units.size() * 2);
    // A character outside the BMP is two units, each written on its own: U+1F600 is D83D DE00 and
    // gives 3D D8 00 DE.
    for (const wchar_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

// The characters of the Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without the white space at either end.
std::string_view trim_white_space(std::string_view text) {
    // text.size() stands for "nothing but white space so far". For " ab " begin ends at 1 and end
    // at 3, just past the last character kept.
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Unit unit = decode_utf8_at(text, i);
        if (!is_white_space(unit.code)) {
            if (begin == text.size()) begin = i;
            end = i + unit.length;
        }
        i += unit.length;
    }
    // Without any character to keep, end is still 0 and end - begin would wrap around.
    if (begin == text.size()) return text.substr(text.size());
    return text.substr(begin, end - begin);
}

}  // namespace

std::string powershell_quote(std::string_view text) {
    std::string out = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+0027 and U+2018 to U+201B all close a single-quoted literal;
        // doubled, each stands for itself.
        if (text[i] == '\'') {
            out += "''";
        } else if (i + 2 < text.size() && text[i] == '\xE2' && text[i + 1] == '\x80' && text[i + 2] >= '\x98' &&
                   text[i + 2] <= '\x9B') {
            const std::string_view quote = text.substr(i, 3);
            out += quote;
            out += quote;
            // With the loop's own step this passes the three bytes of the quote, E2 80 98 for
            // U+2018.
            i += 2;
        } else {
            out += text[i];
        }
    }
    out += '\'';
    return out;
}

std::string shortcut_script(const InstallOptions& options, bool create) {
    const std::wstring& dir = options.dir;
    std::string programs(USER_PROGRAMS);
    std::string desktop(USER_DESKTOP);
    if (options.shortcut_root) {
        programs = powershell_quote(path_text(*options.shortcut_root, L"Menu D\u00e9marrer"));
        desktop = powershell_quote(path_text(*options.shortcut_root, L"Bureau"));
    }
    // Without the Desktop option an install does not skip the Desktop: it runs Drop there,
    // removing a shortcut that an earlier run aimed into this folder.
    const bool make_desktop = create && options.desktop;
    // The two decisions land right after a '$' in the template, making $true or $false.
    return fill(SHORTCUT_SCRIPT, {powershell_quote(to_utf8_lossy(dir)), powershell_quote(to_utf8_lossy(SHORTCUT_NAME)),
                                  powershell_quote(path_text(dir, APP_EXE_NAME)),
                                  powershell_quote(path_text(dir, APP_ICO_NAME)), powershell_quote(APP_TAGLINE),
                                  programs, desktop, create ? "true" : "false", make_desktop ? "true" : "false"});
}

// Base64 holds no space or quote, so the script stays one argument and needs no escaping for the
// command line.
std::wstring powershell_arguments(std::string_view script) {
    return L"-NoLogo -NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand " +
           base64(utf16le_bytes(script));
}

// Only builds the path; whether the file is there shows when run_shortcut_script tries to start
// it.
std::optional<std::wstring> system_powershell_path(DWORD* error) {
    const auto folder = system_folder(error);
    if (!folder) return std::nullopt;
    return join_path(*folder, L"WindowsPowerShell\\v1.0\\powershell.exe");
}

Status run_shortcut_script(const std::wstring& powershell, std::string_view script) {
    DWORD code = 0;
    const auto run = run_and_wait(powershell, powershell_arguments(script), CREATE_NO_WINDOW, &code);
    if (!run) {
        const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        const std::string reason = missing ? "program not found" : win32_error_text(code);
        return UserMessage{fill("PowerShell est introuvable ({})", {reason})};
    }
    // Exit code 0 is success even if something was written to standard error.
    if (run->exit_code == 0) return {};
    return UserMessage{script_error_message(run->err)};
}

std::string script_error_message(std::string_view standard_error) {
    const std::string text = decode_utf8_lossy(standard_error);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // Trimming also takes the '\r' of a CRLF ending.
        const std::string_view line = trim_white_space(rest.substr(0, end));
        // Windows PowerShell may write its errors as serialised XML, whose
        // marker line starts with "#<".
        if (!line.empty() && !line.starts_with("#<")) return first_code_points(line, 200);
        // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and loop
        // forever.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return "erreur inconnue";
}

// program_ is declared before previous_, so it is already in place when its address goes into the
// thread's pointer. Overrides may nest, and must then end in reverse order, since each destructor
// puts back the pointer it found.
PowershellOverride::PowershellOverride(std::wstring program)
    : program_(std::move(program)), previous_(std::exchange(powershell_override, &program_)) {}

PowershellOverride::~PowershellOverride() { powershell_override = previous_; }

Status update_shortcuts(const InstallOptions& options, bool create) {
    if (powershell_override) return run_shortcut_script(*powershell_override, shortcut_script(options, create));
    DWORD code = 0;
    const auto powershell = system_powershell_path(&code);
    if (!powershell) return UserMessage{fill("PowerShell est introuvable ({})", {win32_error_text(code)})};
    return run_shortcut_script(*powershell, shortcut_script(options, create));
}

}  // namespace vornel
