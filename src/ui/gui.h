#pragma once
// The installer window's entry point.

#include <optional>
#include <string>

#include "engine/types.h"

namespace vornel {

// Runs the window until it has closed (or failed to open, after its error
// box) and returns the self-delete request the window may have left.
std::optional<SelfDeleteRequest> run_gui(InstallOptions options, bool uninstall_mode,
                                         std::optional<std::wstring> capture_path, std::optional<std::string> scene);

}  // namespace vornel
