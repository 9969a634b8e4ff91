/*
 * Runs one install or uninstall on the calling thread and turns its result into console lines and
 * an exit code. Progress and the closing line go to the output stream, errors and warnings to the
 * error stream. An error gives 1; warnings alone still give 0.
 */
#include "main/silent.h"

#include <cmath>
#include <cstdio>

#include "common/console.h"
#include "common/product.h"
#include "common/text.h"
#include "engine/install.h"
#include "engine/processes.h"
#include "engine/uninstall.h"

namespace vornel {

std::string format_progress_line(float fraction, std::string_view step) {
    const float percent = fraction * 100.0f;
    // Rounded here so that snprintf receives a whole number: 0.625 gives 62.5, then 62, printed as
    // "[ 62 %] ".
    const float rounded = std::nearbyint(percent);  // default rounding mode: halves to even
    char field[32];
    std::snprintf(field, sizeof field, "[%3.0f %%] ", static_cast<double>(rounded));
    return std::string(field) + std::string(step);
}

void print_console_progress(float fraction, std::string_view step) {
    write_line(Stream::Out, format_progress_line(fraction, step));
}

int run_silent(const InstallOptions& options, bool uninstall_mode) {
    const ProgressFn progress = print_console_progress;
    auto result = uninstall_mode ? run_uninstall(options, progress) : run_install(options, progress);
    if (!result) {
        write_line(Stream::Err, "erreur : " + result.error().text);
        return 1;
    }
    const Outcome& outcome = result.value();
    for (const std::string& warning : outcome.warnings) write_line(Stream::Err, "attention : " + warning);
    const std::string dir = to_utf8_lossy(options.dir);
    write_line(Stream::Out, uninstall_mode ? fill("Vornel a été désinstallé de {}", {dir})
                                           : fill("Vornel {} est installé dans {}", {APP_VERSION, dir}));
    // The engine hands back the self-delete as a request; it is scheduled here, after the last
    // line is written.
    if (outcome.self_delete) schedule_self_delete(outcome.self_delete->uninstaller, outcome.self_delete->dir);
    return 0;
}

}  // namespace vornel
