#pragma once
// The installer window's state, the records its parts share, and the start-up
// that builds them before the window exists.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "engine/types.h"
#include "ui/poisonable_mutex.h"
#include "ui/progress.h"

namespace vornel {

enum class Operation : std::uint8_t { Install, Update, Uninstall };

// The screens, one variant each; assigning a new screen frees the old payload.
namespace screen {
struct Install {
    friend bool operator==(const Install&, const Install&) = default;
};
struct AlreadyInstalled {
    friend bool operator==(const AlreadyInstalled&, const AlreadyInstalled&) = default;
};
struct Working {
    Operation op = Operation::Install;
    float shown_fraction = 0;  // what the bar shows, never going back
    SharedProgress progress;
    friend bool operator==(const Working&, const Working&) = default;  // the same record, not equal contents
};
struct Done {
    Operation op = Operation::Install;
    std::vector<std::string> warnings;
    friend bool operator==(const Done&, const Done&) = default;
};
struct Failed {
    Operation op = Operation::Install;
    UserMessage message;
    friend bool operator==(const Failed&, const Failed&) = default;
};
struct ConfirmUninstall {
    friend bool operator==(const ConfirmUninstall&, const ConfirmUninstall&) = default;
};
}  // namespace screen

using Screen = std::variant<screen::Install, screen::AlreadyInstalled, screen::Working, screen::Done, screen::Failed,
                            screen::ConfirmUninstall>;

// Carries a self-delete request from the window out to the main routine,
// which reads it once the window has closed.
struct ExitReport {
    PoisonableMutex<std::optional<SelfDeleteRequest>> request;
};

struct InstallerApp {
    InstallOptions options;
    std::optional<std::string> installed_version;  // "DisplayVersion" of the uninstall entry
    std::optional<std::wstring> capture_path;      // present: capture mode
    std::uint32_t capture_frames = 0;
    bool screenshot_requested = false;
    Screen screen;
    std::shared_ptr<ExitReport> exit_report;
    bool uninstall_mode = false;
};

// The scene names that "--state" may give, matched exactly.
enum class CaptureScene { Welcome, Update, Reinstall, Progress, Done, DoneWarn, Uninstall, Uninstalled, Error };

std::optional<CaptureScene> find_capture_scene(std::string_view name);
void apply_capture_scene(InstallerApp& app, CaptureScene scene);

// ConfirmUninstall in uninstall mode; AlreadyInstalled when the folder holds
// the application's executable; Install otherwise.
Screen first_screen(const InstallOptions& options, bool uninstall_mode);

// Start-up up to the window: the first screen, the installed version, the
// assembled state and, in capture mode, the staged scene.
InstallerApp build_installer_app(InstallOptions options, bool uninstall_mode, std::optional<std::wstring> capture_path,
                                 const std::optional<std::string>& scene, std::shared_ptr<ExitReport> exit_report);

// By the caller's mode, whatever a capture scene set.
std::string window_title(bool uninstall_mode);

// The four lines of the box shown when the window cannot open.
std::string window_failure_text(std::string_view description);

}  // namespace vornel
