/*
 * Runs the installer window from start to finish and hands back the self-delete request it may
 * have left. The state is built first and moved into the window when the toolkit creates it; a
 * failure to run is shown in a message box. The exit report is shared with that state, so it can
 * still be read here once the window is gone.
 */
#include "ui/gui.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "common/text.h"
#include "icon_raster.h"
#include "ui/app.h"
#include "ui/app_state.h"
#include "ui/style.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

namespace {

constexpr std::uint32_t ICON_SIZE = 64;

tk::WindowOptions window_options(std::string title) {
    tk::WindowOptions options;
    options.title = std::move(title);
    options.inner_size = {560, 380};
    options.min_inner_size = tk::Vec2{560, 380};
    options.resizable = false;
    options.maximize_button = false;
    // The same constant gives the declared size and the rasterized one, so the pixels match the
    // dimensions.
    options.icon = tk::IconData{ICON_SIZE, ICON_SIZE, rasterize_icon(ICON_SIZE)};
    return options;
}

}  // namespace

std::optional<SelfDeleteRequest> run_gui(InstallOptions options, bool uninstall_mode,
                                         std::optional<std::wstring> capture_path, std::optional<std::string> scene) {
    // This function keeps its own reference, because app is moved away below.
    auto exit_report = std::make_shared<ExitReport>();
    InstallerApp app = build_installer_app(std::move(options), uninstall_mode, std::move(capture_path), scene, exit_report);
    const std::string title = window_title(uninstall_mode);

    std::optional<tk::RunError> error;
    try {
        error = tk::run_native(title, window_options(title), [&app](tk::CreationContext& creation) {
            // Moves app out, so this callback can serve only one creation and app must not be used
            // after it.
            return create_app(std::move(app), creation);
        });
    } catch (...) {
        // Nothing may escape to the main routine; the window is gone, which
        // the user learns like any other failure of the window.
        error = tk::RunError{"erreur inattendue"};
    }
    if (error) {
        const std::wstring text = to_wide(window_failure_text(error->description));
        MessageBoxW(nullptr, text.c_str(), L"Vornel", MB_OK | MB_ICONERROR);  // the answer changes nothing
    }

    auto report = exit_report->request.lock();
    // An exception escaped while the request was being held, so it is dropped rather than acted
    // on.
    if (report.poisoned()) return std::nullopt;
    return *report;
}

}  // namespace vornel
