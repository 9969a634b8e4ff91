/*
 * Takes Windows paths apart and builds new ones purely as text, without asking the file system.
 * parse finds the prefix and the components as offsets into the caller's string, and file_name and
 * parent_path cut their answers from that same string, so its spelling is kept. A ".." is never
 * resolved, because with links its target cannot be known from the text.
 */
#include "common/winpath.h"

#include <vector>

namespace vornel {
namespace {

bool is_drive(std::wstring_view s) {
    return s.size() >= 2 && s[1] == L':' &&
           ((s[0] >= L'a' && s[0] <= L'z') || (s[0] >= L'A' && s[0] <= L'Z'));
}

// Length of the next component starting at i (up to a separator).
std::size_t component_end(std::wstring_view s, std::size_t i, bool verbatim) {
    while (i < s.size() && !(verbatim ? s[i] == L'\\' : is_separator(s[i]))) ++i;
    return i;
}

struct Parsed {
    std::size_t prefix_len = 0;  // drive, share or verbatim prefix
    bool verbatim = false;       // \\?\ paths take only '\' as separator
    struct Component {
        std::size_t begin, end;
    };
    // Offsets are valid only for the view given to parse, which must be the one they are applied
    // to.
    std::vector<Component> components;  // after prefix and root; "." dropped except in front
};

Parsed parse(std::wstring_view s) {
    Parsed p;
    std::size_t i = 0;
    if (s.size() >= 4 && s[0] == L'\\' && s[1] == L'\\' && (s[2] == L'?' || s[2] == L'.') && s[3] == L'\\') {
        p.verbatim = s[2] == L'?';
        i = 4;
        std::wstring_view rest = s.substr(4);
        if (p.verbatim && rest.size() >= 4 && (rest.substr(0, 4) == L"UNC\\" || rest.substr(0, 4) == L"unc\\")) {
            i = component_end(s, 8, true);  // server
            if (i < s.size()) i = component_end(s, i + 1, true);  // share
        } else if (p.verbatim && is_drive(rest)) {
            i = 6;
        } else {
            i = component_end(s, 4, p.verbatim);
        }
    } else if (s.size() >= 2 && is_separator(s[0]) && is_separator(s[1])) {
        // Server and share together form the prefix: for \\srv\share\dir it is 11 characters long,
        // and "dir" is the first component.
        i = component_end(s, 2, false);  // server
        if (i < s.size()) i = component_end(s, i + 1, false);  // share
    } else if (is_drive(s)) {
        i = 2;
    }
    p.prefix_len = i;
    bool first = true;
    const bool has_root_or_prefix = i > 0 || (i < s.size() && is_separator(s[i]));
    while (i < s.size()) {
        if (p.verbatim ? s[i] == L'\\' : is_separator(s[i])) {
            ++i;
            continue;
        }
        const std::size_t end = component_end(s, i, p.verbatim);
        const std::wstring_view name = s.substr(i, end - i);
        // "a\.\b" gives a and b, but ".\a" keeps its dot, as nothing comes before it.
        if (!(name == L"." && !(first && !has_root_or_prefix))) p.components.push_back({i, end});
        first = false;
        i = end;
    }
    return p;
}

}  // namespace

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring join_path(std::wstring_view folder, std::wstring_view name) {
    std::wstring out(folder);
    // "C:" joined with "x" stays "C:x", which is relative to the current folder of that drive; a
    // separator would turn it into a path from the root.
    const bool bare_drive = folder.size() == 2 && is_drive(folder);
    if (!folder.empty() && !is_separator(folder.back()) && !bare_drive) out += L'\\';
    out += name;
    return out;
}

std::optional<std::wstring> file_name(std::wstring_view path) {
    const Parsed p = parse(path);
    if (p.components.empty()) return std::nullopt;
    const auto& last = p.components.back();
    const std::wstring_view name = path.substr(last.begin, last.end - last.begin);
    // These name a folder by position, so there is no file name to give.
    if (name == L"." || name == L"..") return std::nullopt;
    return std::wstring(name);
}

std::optional<std::wstring> parent_path(std::wstring_view path) {
    const Parsed p = parse(path);
    if (p.components.empty()) return std::nullopt;
    // The parent ends where the last component but one ends: "C:\a\b" gives "C:\a". A lone
    // relative name such as "a" has an empty parent, not none.
    std::size_t end = p.components.size() >= 2 ? p.components[p.components.size() - 2].end : p.prefix_len;
    if (p.components.size() == 1) {
        // Keep the root separator after the prefix: the parent of "C:\x" is "C:\".
        while (end < path.size() && end < p.components[0].begin && is_separator(path[end])) {
            ++end;
            break;
        }
    }
    return std::wstring(path.substr(0, end));
}

std::wstring file_stem(std::wstring_view name) {
    const auto dot = name.rfind(L'.');
    // Only the last extension goes ("a.tar.gz" gives "a.tar"), and a name whose only dot comes
    // first, such as ".config", is kept whole.
    if (dot == std::wstring_view::npos || dot == 0) return std::wstring(name);
    return std::wstring(name.substr(0, dot));
}

std::wstring with_tmp_extension(std::wstring_view path) {
    std::size_t name_begin = path.size();
    // Also stops after a drive colon, so that "C:app.exe" becomes "C:app.tmp". The folder part is
    // kept, which puts the new name beside the original.
    while (name_begin > 0 && !is_separator(path[name_begin - 1]) &&
           !(name_begin == 2 && path[1] == L':'))
        --name_begin;
    const std::wstring_view name = path.substr(name_begin);
    return std::wstring(path.substr(0, name_begin)) + file_stem(name) + L".tmp";
}

}  // namespace vornel
