#include "main/command_line.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/lowercase.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/install.h"
#include "engine/paths.h"
#include "engine/uninstall_entry.h"

namespace vornel {
namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool has(const std::vector<std::wstring>& args, std::wstring_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

// The argument after the first occurrence of `option`; none when it is absent
// or last.
std::optional<std::wstring> value_of(const std::vector<std::wstring>& args, std::wstring_view option) {
    const auto it = std::find(args.begin(), args.end(), option);
    if (it == args.end() || it + 1 == args.end()) return std::nullopt;
    return *(it + 1);
}

// The normalised folder as an absolute path, so that messages, registry
// values, the association, the shortcut script and the self-deletion all name
// one folder, whatever the current folder of whoever reads them later.
std::wstring absolute_install_dir(const std::wstring& dir) {
    // Refused as they stand; "C:" alone would become drive C's current folder.
    if (!is_valid_install_dir(dir)) return dir;
    auto full = full_path_name(dir);
    if (!full) return dir;  // nothing better to offer: the engine's own checks judge it
    // "C:\x\.." resolves to the root "C:\", which the folder test must see as "C:".
    std::wstring text = std::move(*full);
    while (!text.empty() && text.back() == L'\\') text.pop_back();
    return text;
}

}  // namespace

std::vector<std::wstring> split_command_line(std::wstring_view line) {
    std::vector<std::wstring> args;
    std::size_t i = 0;
    // The program name: up to the first blank, or between quotes; no escapes.
    {
        std::wstring name;
        bool quoted = false;
        while (i < line.size()) {
            const wchar_t c = line[i];
            if (c == L'"') {
                quoted = !quoted;
            } else if (!quoted && is_blank(c)) {
                break;
            } else {
                name += c;
            }
            ++i;
        }
        args.push_back(std::move(name));
    }
    for (;;) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size()) break;
        std::wstring arg;
        bool quoted = false;
        while (i < line.size()) {
            const wchar_t c = line[i];
            if (c == L'\\') {
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == L'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == L'"') {
                    arg.append(backslashes / 2, L'\\');
                    if (backslashes % 2 == 1) {
                        arg += L'"';
                        ++i;
                    }
                } else {
                    arg.append(backslashes, L'\\');
                }
                continue;
            }
            if (c == L'"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    arg += L'"';  // "" inside quotes is a literal quote
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && is_blank(c)) break;
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string program_stem(const std::optional<std::wstring>& exe_path) {
    if (!exe_path) return {};
    const auto name = file_name(*exe_path);
    if (!name) return {};
    return to_lower(to_utf8_lossy(file_stem(*name)));
}

bool decide_uninstall_mode(const std::vector<std::wstring>& args, const std::string& stem) {
    return has(args, L"--uninstall") || stem.find("sinstaller") != std::string::npos ||
           stem.find("uninstall") != std::string::npos;
}

CommandLine parse_command_line(const std::vector<std::wstring>& args, const std::string& stem) {
    CommandLine c;
    c.silent = has(args, L"--silent");
    c.uninstall_mode = decide_uninstall_mode(args, stem);
    c.dir = value_of(args, L"--dir");
    c.options.shortcut_root = value_of(args, L"--shortcut-dir");
    c.options.shortcuts = !has(args, L"--no-shortcuts");
    c.options.desktop = !has(args, L"--no-desktop");
    c.options.register_ = !has(args, L"--no-registry");
    c.options.associate = !has(args, L"--no-association") && !has(args, L"--no-registry");
    c.capture_path = value_of(args, L"--shot");
    if (const auto scene = value_of(args, L"--state")) c.scene = to_utf8_lossy(*scene);
    return c;
}

std::wstring normalize_install_dir(const std::wstring& dir) {
    std::wstring text = to_wide(to_utf8_lossy(dir));
    std::replace(text.begin(), text.end(), L'/', L'\\');
    while (!text.empty() && text.back() == L'\\') text.pop_back();
    return text;
}

std::wstring choose_install_dir(const CommandLine& command, const std::string& stem,
                                const std::optional<std::wstring>& exe_path) {
    const auto settle = [](const std::wstring& dir) { return absolute_install_dir(normalize_install_dir(dir)); };
    if (command.dir) return settle(*command.dir);
    if (exe_path && command.uninstall_mode && stem.find("sinstaller") != std::string::npos) {
        if (const auto parent = parent_path(*exe_path)) return settle(*parent);
    }
    if (const auto existing = find_existing_install()) return settle(*existing);
    return settle(default_install_dir());
}

}  // namespace vornel
