#pragma once
// Start-menu and Desktop shortcuts, made and removed by a PowerShell script.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "engine/types.h"

namespace vornel {

// Makes (create) or removes this installation's Vornel.lnk in the Start menu
// and on the Desktop, or in the two folders under options.shortcut_root.
// Returns once PowerShell has ended.
Status update_shortcuts(const InstallOptions& options, bool create);

// The text as a PowerShell single-quoted literal.
std::string powershell_quote(std::string_view text);

// The pieces of update_shortcuts, each of which the tests check alone.

// The shortcut script with its nine placeholders filled.
std::string shortcut_script(const InstallOptions& options, bool create);

// The seven arguments that hand PowerShell the script, joined by spaces.
std::wstring powershell_arguments(std::string_view script);

// Windows PowerShell in the system's own folder. Never searched for by bare
// name: that search starts in the installer's folder (often Downloads) and
// the current folder, where anyone may have dropped a powershell.exe.
// None when the system folder is not known (*error gets the code).
std::optional<std::wstring> system_powershell_path(DWORD* error);

// Runs the script with the given powershell.exe and turns its failure into
// the user's message.
Status run_shortcut_script(const std::wstring& powershell, std::string_view script);

// The message for a script that ended with a non-zero exit code, drawn from
// the bytes of its standard error.
std::string script_error_message(std::string_view standard_error);

}  // namespace vornel
