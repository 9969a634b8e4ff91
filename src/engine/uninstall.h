#pragma once
// The uninstall sequence.

#include "common/result.h"
#include "engine/types.h"

namespace vornel {

Result<Outcome> run_uninstall(const InstallOptions& options, const ProgressFn& progress);

}  // namespace vornel
