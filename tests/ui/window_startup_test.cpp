// The window's start-up before any window exists: first screen, capture
// scenes, title, failure text; the shared lock with its poisoned mark.

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_support.h"
#include "ui/app_state.h"

namespace vornel::test {
namespace {

// The other options keep the defaults of InstallOptions, so a test varies the target folder and
// nothing else in them.
InstallOptions options_for(const std::wstring& dir) {
    InstallOptions options;
    options.dir = dir;
    return options;
}

// Goes through the real builder with a new ExitReport per call, so two apps in one test never
// share one. A null capture or scene stands for a switch that was not given.
InstallerApp start(const std::wstring& dir, bool uninstall_mode, std::optional<std::wstring> capture,
                   std::optional<std::string> scene) {
    return build_installer_app(options_for(dir), uninstall_mode, std::move(capture), scene,
                               std::make_shared<ExitReport>());
}

const std::wstring SHOT = L"C:\\shot.png";

TEST(FirstScreen, FollowsTheModeThenTheApplicationsExecutable) {
    TempDir temp;
    const std::wstring installed = temp / L"installed", empty = temp / L"empty", folder_named = temp / L"odd";
    make_dirs(installed);
    // Two bytes do not make a program that runs, so the case passes on the presence of the file
    // and not on its content.
    write_file(installed + L"\\Vornel.exe", "MZ");
    make_dirs(empty);
    make_dirs(folder_named + L"\\Vornel.exe");  // a folder of that name is no executable
    struct Case {
        std::wstring dir;
        bool uninstall_mode;
        // Position of the alternative in the screen variant. The tests here fix the order 0
        // Install, 1 AlreadyInstalled, 2 Working, 3 Done, 4 Failed, 5 ConfirmUninstall; reordering
        // the variant breaks these tables.
        std::size_t screen;
    } cases[] = {
        {installed, false, 1},                    // AlreadyInstalled
        {empty, false, 0},                        // Install
        {temp / L"missing\\deeper", false, 0},    // a folder that does not exist: Install
        {folder_named, false, 0},                 // Install
        {installed, true, 5},                     // ConfirmUninstall, installed or not
        {empty, true, 5},
    };
    for (const Case& c : cases) {
        // The choice is checked twice, by the function itself and in the built app, so the builder
        // cannot drift from first_screen when no scene is asked for.
        EXPECT_EQ(first_screen(options_for(c.dir), c.uninstall_mode).index(), c.screen) << narrow(c.dir);
        const InstallerApp app = start(c.dir, c.uninstall_mode, std::nullopt, std::nullopt);
        EXPECT_EQ(app.screen.index(), c.screen) << narrow(c.dir);
        EXPECT_EQ(app.uninstall_mode, c.uninstall_mode);
        EXPECT_EQ(app.capture_frames, 0u);
        EXPECT_FALSE(app.screenshot_requested);
        EXPECT_EQ(app.options.dir, c.dir);
    }
}

TEST(CaptureScene, EachRowStagesItsScreen) {
    TempDir temp;
    // A capture without a scene leaves the version as the registry of this machine gives it. The
    // rows below compare with this app because a fixed value would depend on what is installed
    // here.
    const InstallerApp base = start(temp.path(), false, SHOT, std::nullopt);
    struct Case {
        const char* name;
        std::size_t screen;
        std::optional<std::string> version;  // after the scene; none: as read from the registry
        bool uninstall_mode;
    } cases[] = {
        {"welcome", 0, std::nullopt, false},    {"update", 1, "0.0.9", false},
        {"reinstall", 1, "0.1.0", false},      {"progress", 2, std::nullopt, false},
        {"done", 3, std::nullopt, false},       {"done-warn", 3, std::nullopt, false},
        {"uninstall", 5, std::nullopt, true},   {"uninstalled", 3, std::nullopt, false},
        {"error", 4, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const InstallerApp app = start(temp.path(), false, SHOT, c.name);
        EXPECT_EQ(app.screen.index(), c.screen) << c.name;
        // "update" must show its staged "0.0.9", while "welcome" has no version of its own and
        // must match the base app.
        EXPECT_EQ(app.installed_version, c.version ? c.version : base.installed_version) << c.name;
        // Each app is started with false, so the true of "uninstall" can come only from the scene.
        // "uninstalled" shows the result of a removal yet leaves the mode false.
        EXPECT_EQ(app.uninstall_mode, c.uninstall_mode) << c.name;
        EXPECT_EQ(app.capture_path, SHOT);
    }
}

TEST(CaptureScene, PayloadsAreTheStagedOnes) {
    TempDir temp;
    {
        const InstallerApp app = start(temp.path(), false, SHOT, "progress");
        const auto& working = std::get<screen::Working>(app.screen);
        EXPECT_EQ(working.op, Operation::Install);
        // Exact float comparison works because the staged value is stored as is, with no
        // arithmetic on the way.
        EXPECT_EQ(working.shown_fraction, 0.62f);
        ASSERT_TRUE(working.progress);
        // The guard is declared after the app and so is destroyed first, which releases the lock
        // while the shared progress still exists.
        auto record = working.progress->lock();
        EXPECT_FALSE(record.poisoned());
        EXPECT_EQ(record->step_text, "Création des raccourcis…");
        EXPECT_EQ(record->fraction, 0.62f);
        // A missing outcome means the work is still under way; the staged screen has to stay in
        // that state.
        EXPECT_FALSE(record->outcome.has_value());
    }
    struct DoneCase {
        const char* name;
        Operation op;
        std::vector<std::string> warnings;
    } done[] = {
        {"done", Operation::Install, {}},
        {"done-warn", Operation::Install, {"Les raccourcis n'ont pas pu être créés : accès refusé"}},
        {"uninstalled", Operation::Uninstall, {}},
    };
    for (const DoneCase& c : done) {
        const InstallerApp app = start(temp.path(), false, SHOT, c.name);
        // std::get throws if the scene staged another alternative, so a wrong screen fails here
        // before its fields are read.
        const auto& screen = std::get<screen::Done>(app.screen);
        EXPECT_EQ(screen.op, c.op) << c.name;
        EXPECT_EQ(screen.warnings, c.warnings) << c.name;
    }
    const InstallerApp failed = start(temp.path(), false, SHOT, "error");
    EXPECT_EQ(std::get<screen::Failed>(failed.screen).op, Operation::Install);
    EXPECT_EQ(std::get<screen::Failed>(failed.screen).message.text, "Vornel est encore ouvert. Ferme-le, puis réessaie.");
}

TEST(CaptureScene, OnlyAnExactNameWithACapturePathApplies) {
    TempDir temp;
    // With an executable in place the ordinary first screen is 1. A scene that is ignored can then
    // be told from "welcome" (0) and from "done" (3), which an empty folder would not allow for
    // "welcome".
    make_dirs(temp / L"app");
    write_file(temp / L"app\\Vornel.exe", "MZ");
    const std::wstring installed = temp / L"app";
    struct Case {
        std::optional<std::wstring> capture;
        std::optional<std::string> scene;
        std::size_t screen;
    } cases[] = {
        {std::nullopt, "done", 1},   // "--state" without "--shot": ignored
        {std::nullopt, "welcome", 1},
        {SHOT, std::nullopt, 1},     // capture on the first screen
        {SHOT, "Done", 1},           // letter case counts
        {SHOT, "done ", 1},          // so does every character
        {SHOT, "don", 1},
        {SHOT, "", 1},
        {SHOT, "welcome", 0},        // an executable in the folder does not stop "welcome"
    };
    for (const Case& c : cases) {
        const InstallerApp app = start(installed, false, c.capture, c.scene);
        EXPECT_EQ(app.screen.index(), c.screen) << (c.scene ? *c.scene : "(none)");
        // An unknown scene name drops the scene but not the capture: the path is kept, and the
        // ordinary first screen is what gets captured.
        EXPECT_EQ(app.capture_path, c.capture);
    }
    EXPECT_FALSE(find_capture_scene("UNINSTALL").has_value());
    EXPECT_EQ(find_capture_scene("done-warn"), CaptureScene::DoneWarn);
}

TEST(CaptureScene, UninstallInInstallModeKeepsTheInstallTitle) {
    TempDir temp;
    const InstallerApp app = start(temp.path(), false, SHOT, "uninstall");
    EXPECT_TRUE(std::holds_alternative<screen::ConfirmUninstall>(app.screen));
    EXPECT_TRUE(app.uninstall_mode);
    // The title follows the caller's mode, not the field the scene set.
    EXPECT_EQ(window_title(false), "Installer Vornel");
    EXPECT_EQ(window_title(true), "Désinstaller Vornel");
}

// The reason is placed in the parentheses as given, and the whole text is compared, blank line and
// final command included, so a change of wording must be made here too.
TEST(WindowFailure, BoxTextHasItsFourLines) {
    EXPECT_EQ(window_failure_text("OpenGL ne se charge pas"),
              "La fenêtre de l'installateur n'a pas pu s'ouvrir (OpenGL ne se charge pas).\n"
              "\n"
              "Tu peux aussi installer Vornel sans fenêtre :\n"
              "Vornel-Installateur.exe --silent");
}

TEST(PoisonableMutex, AnExceptionEscapingAHolderMarksIt) {
    PoisonableMutex<int> shared(1);
    {
        // The braces end the guard's life before the next lock call. A guard left alive here would
        // still hold the lock when this same thread asks for it again.
        auto guard = shared.lock();
        EXPECT_FALSE(guard.poisoned());
        *guard = 2;
    }
    // The exception leaves the inner block, so the guard is destroyed during unwinding, before
    // EXPECT_THROW catches anything. That destruction under a new exception is what sets the mark.
    EXPECT_THROW(
        {
            auto guard = shared.lock();
            *guard = 3;
            throw std::runtime_error("unexpected");
        },
        std::runtime_error);
    {
        // Still lockable, the value as the failing holder left it, and marked for good.
        auto guard = shared.lock();
        EXPECT_TRUE(guard.poisoned());
        EXPECT_EQ(*guard, 3);
    }
    EXPECT_TRUE(shared.lock().poisoned());
}

// Here the exception is already in flight when the lock is taken, and the holder itself ends
// normally. The mark must depend on an exception that began during the hold, not on whether one
// exists at release: the count of uncaught exceptions is 1 at both moments.
TEST(PoisonableMutex, AHolderLockingWhileUnwindingDoesNotMarkIt) {
    PoisonableMutex<int> shared(0);
    struct LocksOnUnwind {
        PoisonableMutex<int>& m;
        ~LocksOnUnwind() {
            auto guard = m.lock();
            *guard = 7;
        }
    };
    try {
        // The locker is destroyed before the handler runs, so its write of 7 is finished by the
        // time the lock is taken again below. The mutex lives outside the try block because the
        // destructor still uses it.
        LocksOnUnwind locker{shared};
        throw std::runtime_error("earlier failure");
    } catch (const std::runtime_error&) {
    }
    auto guard = shared.lock();
    EXPECT_FALSE(guard.poisoned());
    EXPECT_EQ(*guard, 7);
}

}  // namespace
}  // namespace vornel::test
