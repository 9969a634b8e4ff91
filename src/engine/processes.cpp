#include "engine/processes.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "common/handles.h"
#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/paths.h"

namespace vornel {
namespace {

// The wait is the system's own ping, by its full path: a bare "ping" is looked
// for first in the interpreter's working folder (the user's temporary
// folder), where any download may have left a ping.exe, .com, .bat or .cmd.
constexpr std::wstring_view SELF_DELETE_TEMPLATE =
    LR"(/d /s /c ""{}" 127.0.0.1 -n 3 >nul & del /f /q "{}" >nul 2>&1 & rmdir "{}" >nul 2>&1")";

// A path as cmd.exe must read it inside the template's double quotes.
//
// Percent: the interpreter replaces %name% by the variable's value even between
// quotes, and leaves the text alone when no variable has that name. Closing and
// reopening the quotes right after each percent sign makes every name it could
// look up start with two double quotes, which no environment holds; del and
// rmdir drop the quotes from a file name, and every other character stays
// quoted. (Taking names out of the interpreter's environment instead would
// break on %SystemRoot%, which ping itself needs.)
//
// Exclamation mark: only with delayed expansion on does it mean anything. Then
// the interpreter reads a caret before any character of an argument holding
// a '!' as an escape, quotes or not, so each '!' and '^' of such a path gets one.
// With it off a caret is kept as it stands, so nothing may be added.
std::wstring cmd_literal(std::wstring_view path, bool delayed_expansion) {
    const bool escape_carets = delayed_expansion && path.find(L'!') != std::wstring_view::npos;
    std::wstring out;
    for (const wchar_t c : path) {
        if (escape_carets && (c == L'!' || c == L'^')) out += L'^';
        out += c;
        if (c == L'%') out += LR"("")";
    }
    return out;
}

// The template cannot switch delayed expansion off, so the interpreter follows
// its registry setting: the machine's value, overridden by the user's.
bool delayed_expansion_enabled() {
    bool enabled = false;
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegGetValueW(root, LR"(Software\Microsoft\Command Processor)", L"DelayedExpansion", RRF_RT_REG_DWORD,
                         nullptr, &value, &size) == ERROR_SUCCESS)
            enabled = value != 0;
    }
    return enabled;
}

std::wstring temp_folder() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

// The path in the short names that the volume keeps; the text unchanged
// when it keeps none or the call fails.
std::wstring short_path_name(const std::wstring& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return path;
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

// A path as del and rmdir can take it. Past the longest folder path that the
// plain calls create (MAX_PATH - 12), only the \\?\ form reaches it; within
// that form, the short names that the volume may keep bring it back under
// MAX_PATH, which is all that Wine's interpreter can take.
std::wstring interpreter_path(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12) return path;
    const std::wstring full = full_path_name(path).value_or(path);
    std::wstring extended;
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)"))
        extended = full;
    else if (full.starts_with(LR"(\\)"))
        extended = LR"(\\?\UNC\)" + full.substr(2);
    else
        extended = LR"(\\?\)" + full;
    return short_path_name(extended);
}

}  // namespace

std::wstring self_delete_arguments(const std::wstring& ping, const std::wstring& uninstaller, const std::wstring& dir,
                                  bool delayed_expansion) {
    return fill(SELF_DELETE_TEMPLATE, {cmd_literal(replace_unpaired_surrogates(ping), delayed_expansion),
                                       cmd_literal(replace_unpaired_surrogates(uninstaller), delayed_expansion),
                                       cmd_literal(replace_unpaired_surrogates(dir), delayed_expansion)});
}

void schedule_self_delete(const std::wstring& uninstaller, const std::wstring& dir) {
    // By its full path: a bare "cmd.exe" is also looked for in the program's
    // own folder and the current folder, which is where the install folder is.
    const std::wstring system = system_folder().value_or(L"");
    if (system.empty()) return;  // no interpreter to start: the copy and the folder stay
    const std::wstring interpreter = join_path(system, L"cmd.exe");
    const std::wstring ping = join_path(system, L"ping.exe");
    // Not the install folder: the interpreter's own working folder could never be removed.
    const std::wstring working_folder = temp_folder();
    if (working_folder.empty()) return;
    std::wstring command_line =
        L"cmd.exe " + self_delete_arguments(ping, interpreter_path(uninstaller), interpreter_path(dir),
                                            delayed_expansion_enabled());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(interpreter.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        working_folder.c_str(), &startup, &started))
        return;  // nobody to tell: the copy and the folder just stay
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
}

Status launch_app(const std::wstring& dir) {
    const std::wstring exe = join_path(dir, APP_EXE_NAME);
    std::wstring command_line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &startup, &started)) {
        const IoFailure failure = IoFailure::last_error();
        return UserMessage{fill("Impossible de lancer Vornel ({}).", {error_text(failure)})};
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    return {};
}

}  // namespace vornel
