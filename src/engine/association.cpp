#include "engine/association.h"

#include <optional>
#include <string_view>

#include "common/product.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/paths.h"
#include "engine/registry.h"

namespace vornel {
namespace {

// Per-user classes only: a choice the user made in Explorer lives elsewhere
// and is never touched.
const std::wstring EXTENSION_KEY = LR"(Software\Classes\.vornel)";
const std::wstring OPEN_WITH_KEY = LR"(Software\Classes\.vornel\OpenWithProgids)";
const std::wstring TYPE_KEY = LR"(Software\Classes\Vornel.Projet)";
const std::wstring ICON_KEY = LR"(Software\Classes\Vornel.Projet\DefaultIcon)";
const std::wstring COMMAND_KEY = LR"(Software\Classes\Vornel.Projet\shell\open\command)";
const std::wstring TYPE_NAME = L"Vornel.Projet";
const std::wstring TYPE_DESCRIPTION = L"Projet Vornel";

std::wstring exe_text(const std::wstring& dir) { return replace_unpaired_surrogates(join_path(dir, APP_EXE_NAME)); }

// The program that an open command starts: its first element, between double
// quotes, as the install writes it; none for any other form.
std::optional<std::wstring> command_program(std::wstring_view command) {
    if (command.empty() || command.front() != L'"') return std::nullopt;
    const auto end = command.find(L'"', 1);
    if (end == std::wstring_view::npos) return std::nullopt;
    return std::wstring(command.substr(1, end - 1));
}

Status set_one(const std::wstring& key, std::wstring name, std::wstring text) {
    return reg_set_values(key, {RegValue{std::move(name), RegValue::Str{std::move(text)}}});
}

}  // namespace

Status register_file_association(const std::wstring& dir) {
    const std::wstring command = fill(LR"("{}" "%1")", {exe_text(dir)});
    const std::wstring icon = replace_unpaired_surrogates(join_path(dir, APP_ICO_NAME));

    // Key by key, so that each call creates its own missing parents; the
    // shell hears of it only once all five are in place.
    if (auto s = set_one(EXTENSION_KEY, L"", TYPE_NAME); !s) return s;
    if (auto s = set_one(OPEN_WITH_KEY, TYPE_NAME, L""); !s) return s;
    if (auto s = set_one(TYPE_KEY, L"", TYPE_DESCRIPTION); !s) return s;
    if (auto s = set_one(ICON_KEY, L"", icon); !s) return s;
    if (auto s = set_one(COMMAND_KEY, L"", command); !s) return s;
    notify_assoc_changed();
    return {};
}

Status remove_association_if_ours(const std::wstring& dir) {
    const auto command = reg_get_string(COMMAND_KEY, std::nullopt);
    if (!command) return {};
    // Ours only when the command starts this very file. A text test would take
    // a relative or partial folder for any folder whose path ends with it, and
    // miss this one written in its \\?\ form. Another installation's
    // association names its own Vornel.exe: left alone.
    const auto program = command_program(*command);
    if (!program || !paths_equal(*program, join_path(dir, APP_EXE_NAME))) return {};

    if (auto s = reg_delete_tree(TYPE_KEY); !s) return s;
    // The extension key is ours only while it still names our type exactly;
    // another program may have taken it over since.
    if (reg_get_string(EXTENSION_KEY, std::nullopt) == TYPE_NAME) {
        if (auto s = reg_delete_tree(EXTENSION_KEY); !s) return s;
    }
    notify_assoc_changed();
    return {};
}

}  // namespace vornel
