#pragma once
// The windowless run of one operation, with console progress lines.

#include <string>
#include <string_view>

#include "engine/types.h"

namespace vornel {

// "[ nn %] step" with the percentage rounded half to even in 32-bit floats.
std::string format_progress_line(float fraction, std::string_view step);
void print_console_progress(float fraction, std::string_view step);

int run_silent(const InstallOptions& options, bool uninstall_mode);

}  // namespace vornel
