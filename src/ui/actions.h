#pragma once
// The one action of a frame: recorded by the screens while they draw, applied
// by the frame once the screen is drawn. Every change of screen, the start of
// an operation, the folder picker, the launch and the close go through here.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ui/app_state.h"
#include "ui/toolkit/toolkit.h"
#include "ui/test_seams.h"
#include "ui/worker.h"

namespace vornel {

namespace action {
struct None {};
struct Start {
    Operation op = Operation::Install;
};
struct PickFolder {};
struct GoTo {
    Screen screen;
};
struct Launch {};
struct Close {};
}  // namespace action

using UiAction = std::variant<action::None, action::Start, action::PickFolder, action::GoTo, action::Launch,
                              action::Close>;

inline constexpr const char* PICKER_TITLE = "Où installer Vornel ?";

void apply_action(InstallerApp& app, tk::Context& ctx, UiAction action);

// The Start action: a fresh record, a worker on its own thread, the working
// screen. Nothing happens in capture mode. When the thread cannot be created
// the operation never started, and the window says so on the failure screen
// rather than wait for a result nobody will store.
void start_operation(InstallerApp& app, Operation op, std::shared_ptr<tk::RepaintHandle> repaint,
                     const WorkerStarter& start_worker);

// Where the picker opens: the parent of the install folder, or the default
// install folder when it has none (a drive or a root alone).
std::wstring picker_start_folder(const std::wstring& dir);

// The native folder picker; none when the user cancels (or it cannot open).
std::optional<std::wstring> pick_folder(const std::wstring& title, const std::wstring& start);

// The end of the working screen, once the bar is full and the result is in:
// takes the result out of the record and gives the screen that follows. A
// self-delete request of the result goes to the exit report.
Screen finish_working(const screen::Working& working, ExitReport* exit_report);

}  // namespace vornel
