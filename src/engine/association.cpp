#include "engine/association.h"

#include "common/lowercase.h"
#include "common/product.h"
#include "common/text.h"
#include "common/winpath.h"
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
    // Another installation's association names its own Vornel.exe: left alone.
    const std::string ours = to_lower(to_utf8_lossy(exe_text(dir)));
    if (to_lower(to_utf8_lossy(*command)).find(ours) == std::string::npos) return {};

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
