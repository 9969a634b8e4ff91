#pragma once
// The install sequence: first install, update and repair alike.

#include "common/result.h"
#include "engine/types.h"

namespace vornel {

Result<Outcome> run_install(const InstallOptions& options, const ProgressFn& progress);

// The folder test of the first step: empty, or a drive, root or share alone.
bool is_valid_install_dir(const std::wstring& dir);

}  // namespace vornel
