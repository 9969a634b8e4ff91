#pragma once
// Start-menu and Desktop shortcuts, made and removed by a PowerShell script.

#include <string>
#include <string_view>

#include "common/result.h"
#include "engine/types.h"

namespace vornel {

Status update_shortcuts(const InstallOptions& options, bool create);
std::string powershell_quote(std::string_view text);

}  // namespace vornel
