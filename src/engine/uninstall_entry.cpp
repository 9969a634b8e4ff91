// Placeholder until the uninstall entry lands.
#include "engine/uninstall_entry.h"

namespace vornel {
Status register_uninstall_entry(const std::wstring&) { return {}; }
std::optional<std::wstring> find_existing_install() { return std::nullopt; }
std::optional<std::wstring> read_installed_version() { return std::nullopt; }
}  // namespace vornel
