/*
 * Builds the state the window opens with. The first screen comes from the mode and from a look at
 * the install folder, the installed version from the uninstall entry. In capture mode a named
 * scene may then overwrite parts of that state, so a screen can be shown without running an
 * operation. The window's title and the message for a window that cannot open are made here too.
 */
#include "ui/app_state.h"

#include <array>
#include <utility>

#include "common/product.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"
#include "engine/uninstall_entry.h"

namespace vornel {

namespace {

struct SceneName {
    std::string_view name;
    CaptureScene scene;
};

// The count must match the rows: a spare row would have an empty name and so match an empty scene
// name.
constexpr std::array<SceneName, 9> SCENE_NAMES{{
    {"welcome", CaptureScene::Welcome},
    {"update", CaptureScene::Update},
    {"reinstall", CaptureScene::Reinstall},
    {"progress", CaptureScene::Progress},
    {"done", CaptureScene::Done},
    {"done-warn", CaptureScene::DoneWarn},
    {"uninstall", CaptureScene::Uninstall},
    {"uninstalled", CaptureScene::Uninstalled},
    {"error", CaptureScene::Error},
}};

}  // namespace

// The comparison is exact, case included. An unknown name gives none, and the caller then keeps
// the real first screen.
std::optional<CaptureScene> find_capture_scene(std::string_view name) {
    for (const SceneName& row : SCENE_NAMES)
        if (row.name == name) return row.scene;
    return std::nullopt;
}

// Changes just the fields a scene needs, on top of a state already built; the install folder, for
// one, stays the real one.
void apply_capture_scene(InstallerApp& app, CaptureScene scene) {
    switch (scene) {
    case CaptureScene::Welcome:
        app.screen = screen::Install{};
        break;
    case CaptureScene::Update:
        // Update and Reinstall open the same screen; the installed version is what tells them
        // apart.
        app.installed_version = "0.0.9";
        app.screen = screen::AlreadyInstalled{};
        break;
    case CaptureScene::Reinstall:
        app.installed_version = APP_VERSION;
        app.screen = screen::AlreadyInstalled{};
        break;
    case CaptureScene::Progress: {
        // A record of its own that no worker ever fills: the bar stays put.
        auto progress = std::make_shared<PoisonableMutex<ProgressState>>(
            ProgressState{"Création des raccourcis…", 0.62f, std::nullopt});
        // The screen gets the record's own fraction, where a real start passes 0, so there is no
        // gap between the two values to close.
        app.screen = screen::Working{Operation::Install, 0.62f, std::move(progress)};
        break;
    }
    case CaptureScene::Done:
        app.screen = screen::Done{Operation::Install, {}};
        break;
    case CaptureScene::DoneWarn:
        app.screen = screen::Done{Operation::Install, {"Les raccourcis n'ont pas pu être créés : accès refusé"}};
        break;
    case CaptureScene::Uninstall:
        app.screen = screen::ConfirmUninstall{};
        // The mode is set as well, since a capture may have been started in install mode.
        app.uninstall_mode = true;
        break;
    case CaptureScene::Uninstalled:
        app.screen = screen::Done{Operation::Uninstall, {}};
        break;
    case CaptureScene::Error:
        app.screen = screen::Failed{Operation::Install, UserMessage{"Vornel est encore ouvert. Ferme-le, puis réessaie."}};
        break;
    }
}

Screen first_screen(const InstallOptions& options, bool uninstall_mode) {
    // Decided before the disk is looked at: the confirmation appears even when the application is
    // not in the folder.
    if (uninstall_mode) return screen::ConfirmUninstall{};
    // Any failure of the test (folder missing, access refused) reads as "not installed".
    if (is_existing_file(join_path(options.dir, APP_EXE_NAME))) return screen::AlreadyInstalled{};
    return screen::Install{};
}

InstallerApp build_installer_app(InstallOptions options, bool uninstall_mode, std::optional<std::wstring> capture_path,
                                 const std::optional<std::string>& scene, std::shared_ptr<ExitReport> exit_report) {
    // Must come before `options` is moved into the app below, as it reads the folder.
    Screen screen = first_screen(options, uninstall_mode);
    std::optional<std::string> installed_version;
    // Read from the uninstall entry, not from the chosen folder. It can be present while the first
    // screen is Install, or absent while it is AlreadyInstalled.
    if (auto version = read_installed_version()) installed_version = to_utf8_lossy(*version);

    InstallerApp app{std::move(options), std::move(installed_version), std::move(capture_path), 0, false,
                     std::move(screen), std::move(exit_report), uninstall_mode};
    // A scene without a capture path is ignored: "--state" has no effect without "--shot".
    if (app.capture_path && scene) {
        if (const auto staged = find_capture_scene(*scene)) apply_capture_scene(app, *staged);
    }
    return app;
}

std::string window_title(bool uninstall_mode) { return uninstall_mode ? "Désinstaller Vornel" : "Installer Vornel"; }

// The description goes between the parentheses. The text points to "--silent" because that run
// opens no window.
std::string window_failure_text(std::string_view description) {
    return fill("La fenêtre de l'installateur n'a pas pu s'ouvrir ({}).", {description}) +
           "\n\nTu peux aussi installer Vornel sans fenêtre :\nVornel-Installateur.exe --silent";
}

}  // namespace vornel
