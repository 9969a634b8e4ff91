// Placeholder until the shortcut script lands.
#include "engine/shortcuts.h"

namespace vornel {
Status update_shortcuts(const InstallOptions&, bool) { return {}; }
std::string powershell_quote(std::string_view text) { return "'" + std::string(text) + "'"; }
}  // namespace vornel
