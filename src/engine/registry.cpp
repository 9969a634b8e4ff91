// Placeholder until the registry routines land.
#include "engine/registry.h"

namespace vornel {
std::optional<std::wstring> reg_get_string(const std::wstring&, const std::optional<std::wstring>&) { return std::nullopt; }
Status reg_set_values(const std::wstring&, const std::vector<RegValue>&) { return {}; }
Status reg_delete_tree(const std::wstring&) { return {}; }
void notify_assoc_changed() {}
}  // namespace vornel
