// Placeholder until the uninstall sequence lands.
#include "engine/uninstall.h"

namespace vornel {
Result<Outcome> run_uninstall(const InstallOptions&, const ProgressFn&) {
    return UserMessage{"La désinstallation n'est pas encore disponible."};
}
}  // namespace vornel
