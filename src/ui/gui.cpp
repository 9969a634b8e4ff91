#include "ui/gui.h"

namespace vornel {

// The window is not there yet: a window run ends at once.
std::optional<SelfDeleteRequest> run_gui(InstallOptions, bool, std::optional<std::wstring>, std::optional<std::string>) {
    return std::nullopt;
}

}  // namespace vornel
