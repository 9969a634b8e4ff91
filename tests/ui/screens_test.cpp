// The screens' texts, the progress bar's motion, the end of the working
// screen and the Start action, without a window.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/paths.h"
#include "support/poison.h"
#include "support/test_support.h"
#include "ui/actions.h"
#include "ui/screens.h"
#include "ui/test_seams.h"
#include "ui/worker.h"

namespace vornel {
namespace {

using test::poison;

// NaN is unequal to everything, itself included, so the tables below use it as an input and expect
// an ordinary number back.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(SizeText, OneDecimalWithAComma) {
    struct {
        // A Mo is 1048576 bytes here: divided by a million, the first case would read 13,5.
        // 1101005 is the first count above 1.05 Mo, so it must round up to 1,1, and the zero
        // decimal of a round value is kept.
        std::uint64_t bytes;
        const char* expected;
    } cases[] = {
        {13531648, "12,9"},  // the application's inflated size: 12.90478515625 Mo
        {0, "0,0"},
        {1048576, "1,0"},
        {1101005, "1,1"},  // 1.05000019...
        {104857600, "100,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(size_text(c.bytes), c.expected) << c.bytes;
}

TEST(UpdateOffer, ChosenByTheRegisteredVersionByteForByte) {
    struct {
        // No version and an empty one are different cases: the first gets a sentence without a
        // version, the second keeps the sentence and leaves a gap in it. Versions are not ordered
        // either: 0.2.0 gets the same offer as 0.0.9, and a trailing space is enough to make 0.1.0
        // another version.
        std::optional<std::string> version;
        UpdateOffer expected;
    } cases[] = {
        {std::nullopt, {"Mets-le à jour vers la version 0.1.0, ou désinstalle-le.", "Mettre à jour"}},
        {"0.1.0", {"La version 0.1.0 est déjà là : réinstalle-la pour la réparer.", "Réinstaller"}},
        {"0.1.0 ", {"La version 0.1.0  est installée. Mets-la à jour vers la 0.1.0, ou désinstalle-la.", "Mettre à jour"}},
        {"0.1", {"La version 0.1 est installée. Mets-la à jour vers la 0.1.0, ou désinstalle-la.", "Mettre à jour"}},
        {"0.2.0", {"La version 0.2.0 est installée. Mets-la à jour vers la 0.1.0, ou désinstalle-la.", "Mettre à jour"}},
        {"0.0.9", {"La version 0.0.9 est installée. Mets-la à jour vers la 0.1.0, ou désinstalle-la.", "Mettre à jour"}},
        {"", {"La version  est installée. Mets-la à jour vers la 0.1.0, ou désinstalle-la.", "Mettre à jour"}},
    };
    for (const auto& c : cases) EXPECT_EQ(update_offer(c.version), c.expected) << c.version.value_or("(none)");
}

TEST(DoneSubtitle, FollowsTheShortcutOptions) {
    struct {
        Operation op;
        // Without shortcuts the desktop option has no effect, so both of its values give the
        // folder sentence. An uninstall ignores the two options.
        bool shortcuts;
        bool desktop;
        const char* expected;
    } cases[] = {
        {Operation::Install, false, true, "Tu le retrouveras dans son dossier d'installation."},
        {Operation::Install, false, false, "Tu le retrouveras dans son dossier d'installation."},
        {Operation::Update, true, true, "Tu le retrouveras dans le menu Démarrer et sur ton bureau."},
        {Operation::Install, true, false, "Tu le retrouveras dans le menu Démarrer."},
        {Operation::Uninstall, true, true, "Merci de l'avoir essayé ! Tes projets n'ont pas été touchés."},
    };
    for (const auto& c : cases) {
        InstallOptions options;
        options.shortcuts = c.shortcuts;
        options.desktop = c.desktop;
        EXPECT_EQ(done_subtitle(c.op, options), c.expected) << c.shortcuts << c.desktop;
    }
}

TEST(ProgressBar, TargetWaitsAt97UntilTheResultIsIn) {
    struct {
        bool finished;
        // While the work runs, the fraction is capped at 0.97, and NaN gives the cap too. There is
        // no lower limit: -0.5 comes back as it is, and next_shown_fraction is what keeps the bar
        // from following it down. Once finished, the fraction no longer counts.
        float fraction;
        float expected;
    } cases[] = {
        {false, 0.5f, 0.5f}, {false, 1.0f, 0.97f}, {false, 0.97f, 0.97f}, {false, NaN, 0.97f},
        {false, -0.5f, -0.5f}, {true, 0.2f, 1.0f}, {true, NaN, 1.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(bar_target(c.finished, c.fraction), c.expected) << c.fraction;
}

TEST(ProgressBar, NeverDownAtMostOneStepPerFrameNeverPastTheTarget) {
    struct {
        float shown;
        float target;
        // A step is 1.4 times the frame time, which is capped at 0.1 s, so one frame adds at most
        // 0.14. From 0.96 that would give 1.10, and the target cuts it to 0.97. With a NaN target
        // nothing cuts the step; a NaN frame time counts as the longest frame.
        float dt;
        float expected;
    } cases[] = {
        {0, 1, 1.0f / 60, (1.0f / 60) * 1.4f},
        {0, 1, 0.5f, 0.14f},    // a long frame counts as 0.1 s
        {0.5f, 0.3f, 1.0f / 60, 0.5f},  // a fraction that went down leaves the bar where it was
        {0.96f, 0.97f, 0.1f, 0.97f},
        {0.97f, 0.97f, 0.1f, 0.97f},
        {0.2f, NaN, 0.1f, 0.2f + 0.14f},  // a target that is not a number is passed over
        {0.2f, 1, NaN, 0.2f + 0.14f},     // and so is such a frame time
        {0.2f, -1, 0.1f, 0.2f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(next_shown_fraction(c.shown, c.target, c.dt), c.expected)
            << c.shown << " " << c.target << " " << c.dt;
}

TEST(ProgressBar, FromNothingToFullTakesAtLeastEightFrames) {
    float shown = 0;
    int frames = 0;
    while (shown < 0.999f) {
        // Each 0.5 s frame counts as 0.1 s and adds 0.14: seven frames reach 0.98, and the eighth
        // is cut to 1. The 0.1 passed as the fraction is ignored because the work is finished.
        shown = next_shown_fraction(shown, bar_target(true, 0.1f), 0.5f);
        ++frames;
    }
    EXPECT_EQ(frames, 8);

    // From the 97 % wait, two frames at 60 per second once the result is in.
    shown = 0.97f;
    frames = 0;
    while (shown < 0.999f) {
        // A frame adds 1.4 / 60, about 0.0233: 0.97 becomes 0.9933, still under 0.999, and the
        // second frame reaches 1.
        shown = next_shown_fraction(shown, bar_target(true, 1.0f), 1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 2);
}

TEST(PercentText, NoDecimalsThenASpaceAndTheSign) {
    EXPECT_EQ(percent_text(0.62f), "62 %");
    EXPECT_EQ(percent_text(0), "0 %");
    EXPECT_EQ(percent_text(1), "100 %");
    // In binary, 0.97f times 100 need not be exactly 97, so the text has to come from rounding
    // that hides the error.
    EXPECT_EQ(percent_text(0.97f), "97 %");
}

// --- The working screen's state --------------------------------------------------

SharedProgress record_with(std::optional<Result<Outcome>> outcome, std::string step = "Copie…", float fraction = 0.4f) {
    // Each call makes a new record, so what one test poisons or takes out of it does not reach
    // another. An outcome of nullopt stands for a worker that has not reported yet.
    return std::make_shared<PoisonableMutex<ProgressState>>(ProgressState{std::move(step), fraction, std::move(outcome)});
}

// Runs working frames until the screen is complete; gives the frame count.
int frames_until_complete(screen::Working& working, float dt, int limit = 1000) {
    // The limit turns a bar that stops short of the end into a failed check instead of an endless
    // loop.
    for (int frame = 1; frame <= limit; ++frame)
        if (step_working(working, dt).complete) return frame;
    // -1 fails both an exact frame count and a check for more than 0.
    return -1;
}

TEST(WorkingScreen, CopiesTheStepAndWaitsForTheResult) {
    // The worker reports a fraction of 1 but no result, the case in which the bar must wait.
    screen::Working working{Operation::Install, 0, record_with(std::nullopt, "Copie de Vornel…", 1.0f)};
    // The bar needs 42 frames to reach 0.97 at about 0.0233 each; the rest of the hundred show
    // that it stays there and that the screen does not complete.
    for (int i = 0; i < 100; ++i) {
        const WorkingStep step = step_working(working, 1.0f / 60);
        EXPECT_EQ(step.read.step_text, "Copie de Vornel…");
        EXPECT_FALSE(step.complete);
    }
    EXPECT_FLOAT_EQ(working.shown_fraction, 0.97f);

    // The guard is a temporary and lets go of the record at the end of this statement, before the
    // next frames read it.
    working.progress->lock()->outcome.emplace(Outcome{});
    EXPECT_EQ(frames_until_complete(working, 1.0f / 60), 2);
}

TEST(WorkingScreen, APoisonedRecordRunsTheBarToTheEndWithAnEmptyStep) {
    screen::Working working{Operation::Update, 0.3f, record_with(Result<Outcome>(Outcome{}))};
    // The record holds the step "Copie…" and the fraction 0.4, so the empty text below shows that
    // its contents are not used once it is poisoned.
    poison(*working.progress);
    const WorkingStep step = step_working(working, 0.1f);
    EXPECT_EQ(step.read.step_text, "");
    EXPECT_TRUE(step.read.finished);
    // 0.3 plus the 0.14 of a 0.1 s frame. This is past the record's own 0.4, so the bar is heading
    // for the end and not for that fraction.
    EXPECT_FLOAT_EQ(working.shown_fraction, 0.44f);
    EXPECT_GT(frames_until_complete(working, 0.1f), 0);
}

TEST(FinishWorking, GivesTheScreenThatFollows) {
    const std::vector<std::string> warnings{"Les raccourcis n'ont pas pu être créés : accès refusé", "deux"};
    struct Case {
        const char* name;
        // Three states: a result that succeeded, a result that carries a message for the user, and
        // no result at all.
        std::optional<Result<Outcome>> outcome;
        bool poisoned;
        Screen expected;
    };
    Case cases[] = {
        {"success", Result<Outcome>(Outcome{warnings, std::nullopt}), false, screen::Done{Operation::Update, warnings}},
        {"failure", Result<Outcome>(UserMessage{"Vornel est encore ouvert. Ferme-le, puis réessaie."}), false,
         screen::Failed{Operation::Update, {"Vornel est encore ouvert. Ferme-le, puis réessaie."}}},
        {"empty slot", std::nullopt, false, screen::Failed{Operation::Update, {"Une erreur inattendue est survenue."}}},
        {"poisoned", Result<Outcome>(Outcome{}), true, screen::Failed{Operation::Update, {"Une erreur inattendue est survenue."}}},
    };
    // Not const, because the outcome is moved out of the case into the record; expected is left
    // whole for the checks.
    for (auto& c : cases) {
        screen::Working working{Operation::Update, 1, record_with(std::move(c.outcome))};
        // The poisoned case holds a success, yet must end in Failed: the poison outweighs the
        // result stored under it.
        if (c.poisoned) poison(*working.progress);
        ExitReport report;
        const Screen next = finish_working(working, &report);
        // Fatal, because std::get on c.expected below throws when the two screens are of different
        // kinds.
        ASSERT_EQ(next.index(), c.expected.index()) << c.name;
        if (const auto* done = std::get_if<screen::Done>(&next)) {
            EXPECT_EQ(done->op, Operation::Update);
            EXPECT_EQ(done->warnings, std::get<screen::Done>(c.expected).warnings);
        }
        if (const auto* failed = std::get_if<screen::Failed>(&next)) {
            EXPECT_EQ(failed->op, Operation::Update) << c.name;
            EXPECT_EQ(failed->message, std::get<screen::Failed>(c.expected).message) << c.name;
        }
        // No outcome in the table carries a self-delete request, so the report must stay empty in
        // every case.
        EXPECT_FALSE(report.request.lock()->has_value()) << c.name;
        if (!c.poisoned) {
            // finish_working moves the result out and leaves the slot empty, so the result of one
            // record can be used only once.
            EXPECT_FALSE(working.progress->lock()->outcome.has_value()) << c.name << ": the result was taken";
        }
    }
}

TEST(FinishWorking, ASelfDeleteRequestGoesToTheExitReport) {
    const SelfDeleteRequest request{L"C:\\Jeux\\Vornel\\D\u00e9sinstaller Vornel.exe", L"C:\\Jeux\\Vornel"};
    screen::Working working{Operation::Uninstall, 1, record_with(Result<Outcome>(Outcome{{}, request}))};
    ExitReport report;
    *report.request.lock() = SelfDeleteRequest{L"ancien", L"ancien"};
    // The report already holds an older request at this point; the new one must replace it.
    const Screen next = finish_working(working, &report);
    ASSERT_TRUE(std::holds_alternative<screen::Done>(next));
    EXPECT_EQ(std::get<screen::Done>(next).op, Operation::Uninstall);
    auto stored = report.request.lock();
    ASSERT_TRUE(stored->has_value());
    // The guard gives the optional and the optional gives the request, hence the two steps.
    EXPECT_EQ((*stored)->uninstaller, request.uninstaller);
    EXPECT_EQ((*stored)->dir, request.dir);
}

TEST(FinishWorking, APoisonedExitReportDropsTheRequestAndStillShowsDone) {
    screen::Working working{Operation::Uninstall, 1,
                            record_with(Result<Outcome>(Outcome{{}, SelfDeleteRequest{L"a.exe", L"C:\\a"}}))};
    ExitReport report;
    poison(report.request);
    // The request cannot be stored, but the uninstall itself succeeded, so the screen is Done and
    // not Failed.
    EXPECT_TRUE(std::holds_alternative<screen::Done>(finish_working(working, &report)));
    auto stored = report.request.lock();
    // A poisoned lock still gives access to its value, which is how the next line can see that no
    // request was written.
    EXPECT_TRUE(stored.poisoned());
    EXPECT_FALSE(stored->has_value());
}

// --- The Start action ------------------------------------------------------------

InstallerApp app_on(Screen screen) {
    InstallerApp app;
    // The first Start test looks for these values of dir, desktop and shortcut_root in the job the
    // worker receives.
    app.options.dir = L"C:\\Jeux\\Vornel";
    app.options.desktop = false;
    app.options.shortcut_root = L"C:\\raccourcis";
    app.screen = std::move(screen);
    app.exit_report = std::make_shared<ExitReport>();
    return app;
}

TEST(StartAction, AFreshRecordAWorkerAndTheWorkingScreen) {
    InstallerApp app = app_on(screen::Install{});
    std::vector<WorkerJob> started;
    // Takes the place of the thread launch: it keeps the job and returns true for "started". No
    // work runs, so the record can be checked just as start_operation made it.
    const auto starter = [&](WorkerJob job) {
        started.push_back(std::move(job));
        return true;
    };
    start_operation(app, Operation::Install, std::make_shared<tk::RepaintHandle>(), starter);

    ASSERT_EQ(started.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<screen::Working>(app.screen));
    const auto& working = std::get<screen::Working>(app.screen);
    EXPECT_EQ(working.op, Operation::Install);
    EXPECT_EQ(working.shown_fraction, 0);
    EXPECT_EQ(working.progress, started[0].progress_state);
    // One reference is the screen's and one the job's. A third would mean that start_operation
    // left the record held somewhere else.
    EXPECT_EQ(working.progress.use_count(), 2);
    {
        auto record = working.progress->lock();
        EXPECT_EQ(record->step_text, "Préparation…");
        EXPECT_EQ(record->fraction, 0);
        EXPECT_FALSE(record->outcome.has_value());
    }
    EXPECT_EQ(started[0].operation, Operation::Install);
    EXPECT_EQ(started[0].options.dir, L"C:\\Jeux\\Vornel");
    EXPECT_FALSE(started[0].options.desktop);
    EXPECT_EQ(started[0].options.shortcut_root, L"C:\\raccourcis");
    EXPECT_TRUE(started[0].repaint_handle);

    // The job holds a copy: later edits in the window do not reach it.
    app.options.dir = L"D:\\ailleurs";
    EXPECT_EQ(started[0].options.dir, L"C:\\Jeux\\Vornel");
}

TEST(StartAction, ARetryGetsANewRecord) {
    InstallerApp app = app_on(screen::Install{});
    std::vector<WorkerJob> started;
    const auto starter = [&](WorkerJob job) {
        started.push_back(std::move(job));
        return true;
    };
    start_operation(app, Operation::Update, nullptr, starter);
    // This copy keeps the first record alive to the end of the test; otherwise the second could be
    // allocated at the same address and the comparison below would mean nothing.
    const SharedProgress first = std::get<screen::Working>(app.screen).progress;
    // From here the test plays the worker: it reports some progress, then stores a failure as the
    // result.
    report_progress(*first, nullptr, 0.6f, "Copie de Vornel…");
    first->lock()->outcome.emplace(UserMessage{"échec"});
    app.screen = finish_working(std::get<screen::Working>(app.screen), app.exit_report.get());
    ASSERT_TRUE(std::holds_alternative<screen::Failed>(app.screen));

    // The retry takes its operation from the Failed screen, which finish_working filled from the
    // Working one; that is how Update reaches the second job.
    start_operation(app, std::get<screen::Failed>(app.screen).op, nullptr, starter);
    ASSERT_EQ(started.size(), 2u);
    const SharedProgress second = std::get<screen::Working>(app.screen).progress;
    EXPECT_NE(second, first);
    EXPECT_EQ(started[1].operation, Operation::Update);
    auto record = second->lock();
    EXPECT_EQ(record->step_text, "Préparation…");
    EXPECT_EQ(record->fraction, 0);
    EXPECT_FALSE(record->outcome.has_value());
}

TEST(StartAction, NothingInCaptureMode) {
    InstallerApp app = app_on(screen::Failed{Operation::Install, {"échec"}});
    // A capture path is what puts the app in capture mode. The starter must then not be called,
    // and the screen must stay as it was.
    app.capture_path = L"C:\\capture.png";
    int starts = 0;
    start_operation(app, Operation::Install, nullptr, [&](WorkerJob) {
        ++starts;
        return true;
    });
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(std::holds_alternative<screen::Failed>(app.screen));
}

TEST(StartAction, AThreadThatCannotStartShowsTheFailureAtOnce) {
    InstallerApp app = app_on(screen::AlreadyInstalled{});
    // A weak pointer watches the record without keeping it alive, so that its end can be checked
    // below.
    std::weak_ptr<PoisonableMutex<ProgressState>> record;
    start_operation(app, Operation::Update, nullptr, [&](WorkerJob job) {
        record = job.progress_state;
        // False means that no thread started. The job, and its hold on the record, ends with this
        // call, so start_operation has to show the failure itself: no worker will ever store a
        // result.
        return false;
    });
    ASSERT_TRUE(std::holds_alternative<screen::Failed>(app.screen));
    EXPECT_EQ(std::get<screen::Failed>(app.screen).op, Operation::Update);
    EXPECT_EQ(std::get<screen::Failed>(app.screen).message.text, "Une erreur inattendue est survenue.");
    EXPECT_TRUE(record.expired()) << "nobody holds the record of a start that did not happen";
}

TEST(PickerStartFolder, TheParentOrTheDefaultFolder) {
    struct {
        std::wstring dir;
        // The parent of a folder directly under the root keeps its backslash, because C: alone
        // means the current folder of that drive. A bare drive, a root, an empty text and a
        // relative name have no parent to open, so they give the default folder.
        std::wstring expected;
    } cases[] = {
        {L"C:\\Jeux\\Vornel", L"C:\\Jeux"},
        {L"C:\\Vornel", L"C:\\"},
        {L"C:", default_install_dir()},
        {L"C:\\", default_install_dir()},
        {L"", default_install_dir()},
        {L"Vornel", default_install_dir()},
    };
    for (const auto& c : cases) EXPECT_EQ(picker_start_folder(c.dir), c.expected) << test::narrow(c.dir);
}

}  // namespace
}  // namespace vornel
