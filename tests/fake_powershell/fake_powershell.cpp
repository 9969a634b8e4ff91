// A powershell.exe for the test prefix, in place of Wine's stub. It never
// runs a script; it shows the tests how it was started and answers the way
// the test asks. Everything is chosen per process through the environment,
// so tests that run at the same time do not disturb each other:
//
//   VORNEL_FAKE_PS_RECORD  a folder that receives
//                            program.txt   this program's own full path
//                            args.txt      each argument, followed by LF
//                            script.bin    the -EncodedCommand text decoded
//                                          from Base64 (UTF-16LE bytes as given),
//                                          or script.invalid saying why not
//                            handles.txt   the kinds of the three standard handles
//   VORNEL_FAKE_PS_STDOUT  a file whose bytes are written to standard output
//   VORNEL_FAKE_PS_STDERR  a file whose bytes are written to standard error
//   VORNEL_FAKE_PS_EXIT    the exit code (decimal), 0 by default
//   VORNEL_FAKE_PS_ACT     when set, the script's Make and Drop decisions are
//                          carried out with marker files named like the
//                          shortcut: Make writes target, working folder, icon
//                          location and description as UTF-8 lines; Drop
//                          deletes a marker whose target lies in $dir.
//
// Without any of these it does what Wine's stub does: nothing, exit code 0.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::wstring> env(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), n));
    return value;
}

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

bool write_whole(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

std::optional<std::string> read_whole(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

// Strict standard Base64: the RFC 4648 alphabet, whole groups of four, "="
// only as padding, no line breaks, unused bits zero.
std::optional<std::string> decode_base64(const std::wstring& text, std::string* why) {
    static const std::wstring alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) {
        *why = "length is not a multiple of 4";
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const wchar_t c = text[i + k];
            std::uint32_t v = 0;
            if (c == L'=' && last && k >= 2) {
                ++padding;
            } else {
                const auto at = alphabet.find(c);
                if (at == std::wstring::npos || padding > 0) {
                    *why = "unexpected character at " + std::to_string(i + k);
                    return std::nullopt;
                }
                v = static_cast<std::uint32_t>(at);
            }
            group = (group << 6) | v;
        }
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
            *why = "unused bits are not zero";
            return std::nullopt;
        }
        out += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
    }
    return out;
}

const char* handle_kind(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return "none";
    switch (GetFileType(h)) {
        case FILE_TYPE_CHAR: return "char";
        case FILE_TYPE_PIPE: return "pipe";
        case FILE_TYPE_DISK: return "disk";
        default: return "unknown";
    }
}

void record(const std::wstring& folder, const std::vector<std::wstring>& args, const std::optional<std::string>& script,
            const std::string& why) {
    wchar_t self[32768];
    const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    write_whole(folder + L"\\program.txt", utf8(std::wstring(self, n)));
    std::string lines;
    for (std::size_t i = 1; i < args.size(); ++i) lines += utf8(args[i]) + "\n";
    write_whole(folder + L"\\args.txt", lines);
    write_whole(folder + L"\\handles.txt", std::string(handle_kind(STD_INPUT_HANDLE)) + " " +
                                               handle_kind(STD_OUTPUT_HANDLE) + " " + handle_kind(STD_ERROR_HANDLE));
    if (script) write_whole(folder + L"\\script.bin", *script);
    else write_whole(folder + L"\\script.invalid", why);
}

// Standard output and standard error in alternating chunks: a parent that
// reads one pipe to its end before the other blocks us, whichever it picks.
void write_streams(const std::string& out, const std::string& err) {
    const HANDLE out_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err_handle = GetStdHandle(STD_ERROR_HANDLE);
    constexpr std::size_t CHUNK = 65536;
    for (std::size_t at = 0; at < std::max(out.size(), err.size()); at += CHUNK) {
        DWORD written = 0;
        if (at < out.size())
            WriteFile(out_handle, out.data() + at, static_cast<DWORD>(std::min(CHUNK, out.size() - at)), &written,
                      nullptr);
        if (at < err.size())
            WriteFile(err_handle, err.data() + at, static_cast<DWORD>(std::min(CHUNK, err.size() - at)), &written,
                      nullptr);
    }
}

// --- Make and Drop, by marker files ------------------------------------------

bool is_quote(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

// The value of a single-quoted literal at the start of text.
std::optional<std::wstring> unquote(const std::wstring& text) {
    if (text.empty() || text[0] != L'\'') return std::nullopt;
    std::wstring out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (is_quote(text[i])) {
            if (i + 1 < text.size() && is_quote(text[i + 1])) {
                out += text[i++];
                continue;
            }
            return out;
        }
        out += text[i];
    }
    return std::nullopt;
}

std::optional<std::wstring> folder_value(const std::wstring& expression) {
    const KNOWNFOLDERID* id = nullptr;
    if (expression == L"[Environment]::GetFolderPath('Programs')") id = &FOLDERID_Programs;
    else if (expression == L"[Environment]::GetFolderPath('Desktop')") id = &FOLDERID_Desktop;
    else return unquote(expression);
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(*id, 0, nullptr, &path))) return std::nullopt;
    std::wstring out = path;
    CoTaskMemFree(path);
    return out;
}

std::wstring lower(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring join(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') return folder + L"\\" + name;
    return folder + name;
}

struct Script {
    std::wstring dir, name, target, icon, description, programs, desktop;
    bool make_programs = false, make_desktop = false;
};

// Picks the values out of the lines the way the template writes them.
std::optional<Script> parse(const std::wstring& text, std::string* why) {
    Script s;
    struct Field {
        const wchar_t* head;
        std::wstring* value;
        bool found = false;
    } literals[] = {{L"$dir = ", &s.dir},
                    {L"$name = ", &s.name},
                    {L"  $l.TargetPath = ", &s.target},
                    {L"  $l.IconLocation = ", &s.icon},
                    {L"  $l.Description = ", &s.description}},
      folders[] = {{L"$programs = ", &s.programs}, {L"$desktop = ", &s.desktop}};
    int decisions = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(at, end - at);
        at = end + 1;
        for (auto& field : literals) {
            if (line.rfind(field.head, 0) != 0) continue;
            const auto value = unquote(line.substr(wcslen(field.head)));
            field.found = value.has_value();
            if (value) *field.value = *value;
        }
        for (auto& field : folders) {
            if (line.rfind(field.head, 0) != 0) continue;
            const auto value = folder_value(line.substr(wcslen(field.head)));
            field.found = value.has_value();
            if (value) *field.value = *value;
        }
        if (line.rfind(L"if ($", 0) == 0) {
            const bool make = line.rfind(L"if ($true)", 0) == 0;
            bool* decision = line.find(L"Make $programs }") != std::wstring::npos  ? &s.make_programs
                             : line.find(L"Make $desktop }") != std::wstring::npos ? &s.make_desktop
                                                                                    : nullptr;
            if (decision) {
                *decision = make;
                ++decisions;
            }
        }
    }
    const bool all = std::all_of(std::begin(literals), std::end(literals), [](const Field& f) { return f.found; }) &&
                     std::all_of(std::begin(folders), std::end(folders), [](const Field& f) { return f.found; });
    if (!all || decisions != 2) {
        *why = "the script does not have the expected lines";
        return std::nullopt;
    }
    s.icon += L",0";
    return s;
}

bool make_folders(const std::wstring& folder) {
    for (std::size_t i = 3; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == L'\\') {
            const std::wstring part = folder.substr(0, i);
            if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        }
    }
    const DWORD a = GetFileAttributesW(folder.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool make(const Script& s, const std::wstring& folder, std::string* why) {
    if (!make_folders(folder)) {
        *why = "New-Item : cannot create " + utf8(folder);
        return false;
    }
    const std::string marker = utf8(s.target) + "\n" + utf8(s.dir) + "\n" + utf8(s.icon) + "\n" +
                               utf8(s.description) + "\n";
    if (!write_whole(join(folder, s.name), marker)) {
        *why = "Save : cannot write " + utf8(join(folder, s.name));
        return false;
    }
    return true;
}

bool drop(const Script& s, const std::wstring& folder, std::string* why) {
    const std::wstring path = join(folder, s.name);
    const auto marker = read_whole(path);
    if (!marker) return true;
    const std::wstring target = wide(marker->substr(0, marker->find('\n')));
    if (target.empty() || lower(target).rfind(lower(s.dir + L"\\"), 0) != 0) return true;
    if (!DeleteFileW(path.c_str())) {
        *why = "Remove-Item : cannot delete " + utf8(path);
        return false;
    }
    return true;
}

bool act(const std::string& script_bytes, std::string* why) {
    std::wstring text(script_bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(script_bytes[2 * i]) |
                                       (static_cast<unsigned char>(script_bytes[2 * i + 1]) << 8));
    const auto s = parse(text, why);
    if (!s) return false;
    if (!(s->make_programs ? make(*s, s->programs, why) : drop(*s, s->programs, why))) return false;
    return s->make_desktop ? make(*s, s->desktop, why) : drop(*s, s->desktop, why);
}

}  // namespace

int wmain() {
    int count = 0;
    LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(raw, raw + count);
    LocalFree(raw);

    std::optional<std::string> script;
    std::string why = "no -EncodedCommand argument";
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == L"-EncodedCommand") script = decode_base64(args[i + 1], &why);
    }

    if (const auto folder = env(L"VORNEL_FAKE_PS_RECORD")) record(*folder, args, script, why);
    std::string out, err;
    if (const auto path = env(L"VORNEL_FAKE_PS_STDOUT")) out = read_whole(*path).value_or("");
    if (const auto path = env(L"VORNEL_FAKE_PS_STDERR")) err = read_whole(*path).value_or("");
    write_streams(out, err);

    if (env(L"VORNEL_FAKE_PS_ACT")) {
        // What PowerShell does when the script stops at an error.
        std::string failure = why;
        if (!script || !act(*script, &failure)) {
            write_streams("", failure + "\r\n");
            return 1;
        }
    }
    const auto exit_code = env(L"VORNEL_FAKE_PS_EXIT");
    return exit_code ? static_cast<int>(std::wcstoul(exit_code->c_str(), nullptr, 10)) : 0;
}
