// The worker: which sequence it runs, what it leaves in the record (also when
// the engine throws or the record is poisoned), and a real operation on a
// detached thread followed to its screen.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/product.h"
#include "support/poison.h"
#include "support/test_support.h"
#include "ui/actions.h"
#include "ui/screens.h"
#include "ui/test_seams.h"
#include "ui/worker.h"

namespace vornel {
namespace {

using test::poison;

// Runs the worker against a scripted engine and checks what it leaves in the shared progress
// record, then does the same with a real install. The scripted engine notes its calls in this
// struct, which the test owns and which must outlive the engine, since the sequences hold a
// reference to it. In the scripted tests run_worker finishes before the record is locked and read.
// Two tests go on to the window's side, stepping the working screen frame by frame until it gives
// way to a final screen.
struct Calls {
    std::vector<std::string> sequences;
};

// An engine whose two sequences note their call, report two steps, and end
// as the test asks.
Engine scripted_engine(Calls& calls, std::function<Result<Outcome>()> end) {
    // Builds one sequence per name. The end function is copied into each, while the call list is
    // shared by reference, so both sequences write to the same list.
    const auto sequence = [&calls, end](const char* name) {
        return [&calls, end, name](const InstallOptions& options, const ProgressFn& progress) {
            // Noted before anything can fail, so a sequence that ends by throwing is still
            // counted. The folder is included to show that the job's options reached the engine,
            // as in "install C:\Jeux\Vornel".
            calls.sequences.push_back(std::string(name) + " " + test::narrow(options.dir));
            progress(0.25f, "Première étape…");
            progress(0.5f, "Deuxième étape…");
            // Ending comes after both reports, so whatever the ending, the record should already
            // hold the second step and 0.5.
            return end();
        };
    };
    return {sequence("install"), sequence("uninstall")};
}

WorkerJob job_for(Operation op, SharedProgress record) {
    InstallOptions options;
    options.dir = L"C:\\Jeux\\Vornel";
    return {options, std::move(record), std::make_shared<tk::RepaintHandle>(), op};
}

TEST(RunWorker, UpdateRunsTheInstallSequenceAndOnlyUninstallTheOther) {
    struct {
        Operation op;
        const char* expected;
    } cases[] = {
        {Operation::Install, "install C:\\Jeux\\Vornel"},
        {Operation::Update, "install C:\\Jeux\\Vornel"},
        {Operation::Uninstall, "uninstall C:\\Jeux\\Vornel"},
    };
    // Update expects the same call text as Install. Comparing with a one-element list also proves
    // that the other sequence did not run and that nothing ran twice.
    for (const auto& c : cases) {
        Calls calls;
        const SharedProgress record = new_progress_record();
        run_worker(job_for(c.op, record), scripted_engine(calls, [] { return Outcome{{"attention"}, std::nullopt}; }));
        EXPECT_EQ(calls.sequences, std::vector<std::string>{c.expected});
        auto stored = record->lock();
        EXPECT_EQ(stored->step_text, "Deuxième étape…");
        EXPECT_EQ(stored->fraction, 0.5f);
        ASSERT_TRUE(stored->outcome.has_value());
        ASSERT_TRUE(stored->outcome->ok());
        EXPECT_EQ(stored->outcome->value().warnings, std::vector<std::string>{"attention"});
    }
}

// A returned error keeps its own text, while a thrown one is replaced by the generic message, so
// "disque plein" never reaches the user. The thrown 42 matters because it does not derive from
// std::exception and only a catch-all handler stops it.
TEST(RunWorker, LeavesTheEnginesMessageOrTheGenericOneWhenItThrows) {
    struct {
        const char* name;
        std::function<Result<Outcome>()> end;
        std::string expected;
    } cases[] = {
        {"failure", [] { return Result<Outcome>(UserMessage{"Vornel est encore ouvert. Ferme-le, puis réessaie."}); },
         "Vornel est encore ouvert. Ferme-le, puis réessaie."},
        {"standard exception", []() -> Result<Outcome> { throw std::runtime_error("disque plein"); },
         "Une erreur inattendue est survenue."},
        {"bad_alloc", []() -> Result<Outcome> { throw std::bad_alloc(); }, "Une erreur inattendue est survenue."},
        {"anything else", []() -> Result<Outcome> { throw 42; }, "Une erreur inattendue est survenue."},
    };
    for (const auto& c : cases) {
        Calls calls;
        const SharedProgress record = new_progress_record();
        run_worker(job_for(Operation::Install, record), scripted_engine(calls, c.end));
        auto stored = record->lock();
        EXPECT_FALSE(stored.poisoned()) << c.name;
        ASSERT_TRUE(stored->outcome.has_value()) << c.name;
        ASSERT_FALSE(stored->outcome->ok()) << c.name;
        EXPECT_EQ(stored->outcome->error().text, c.expected) << c.name;
        // The failure fills in the outcome without wiping the last step reported before it.
        EXPECT_EQ(stored->step_text, "Deuxième étape…") << c.name;
    }
}

TEST(RunWorker, APoisonedRecordTakesNothingAndEndsOnTheFailureScreen) {
    Calls calls;
    const SharedProgress record = new_progress_record();
    poison(*record);
    run_worker(job_for(Operation::Update, record), scripted_engine(calls, [] { return Outcome{}; }));
    // The poisoned record does not stop the engine: the sequence still runs once, and only its
    // reports and result are dropped.
    EXPECT_EQ(calls.sequences.size(), 1u);
    {
        // This guard lives in its own block so that the lock is released before the frames below
        // step the same record.
        auto stored = record->lock();
        EXPECT_TRUE(stored.poisoned());
        EXPECT_FALSE(stored->outcome.has_value());
        EXPECT_EQ(stored->step_text, "Préparation…") << "the callback stores nothing either";
    }

    InstallerApp app;
    app.exit_report = std::make_shared<ExitReport>();
    app.screen = screen::Working{Operation::Update, 0, record};
    // The frame limit turns a screen that never completes into a failed assertion rather than a
    // hang. Time is passed in as 1/60 s per step, so 100 frames stand for about 1.7 s without any
    // waiting.
    for (int frame = 0; frame < 100 && std::holds_alternative<screen::Working>(app.screen); ++frame) {
        auto& working = std::get<screen::Working>(app.screen);
        // Assigning the screen destroys the Working that the reference points to, so nothing may
        // use it after this line.
        if (step_working(working, 1.0f / 60).complete) app.screen = finish_working(working, app.exit_report.get());
    }
    ASSERT_TRUE(std::holds_alternative<screen::Failed>(app.screen));
    EXPECT_EQ(std::get<screen::Failed>(app.screen).op, Operation::Update);
    EXPECT_EQ(std::get<screen::Failed>(app.screen).message.text, "Une erreur inattendue est survenue.");
}

TEST(ReportProgress, StoresWhatItIsGivenUnchanged) {
    const SharedProgress record = new_progress_record();
    // Fractions outside 0 to 1 must come back as given, so any clamping belongs to the reader. The
    // same record serves all the cases, so the last one also shows that an empty step replaces the
    // earlier text.
    struct {
        float fraction;
        std::string step;
    } cases[] = {{1.5f, "au-delà"}, {-0.25f, "en deçà"}, {0.3f, ""}};
    for (const auto& c : cases) {
        report_progress(*record, nullptr, c.fraction, c.step);
        auto stored = record->lock();
        EXPECT_EQ(stored->fraction, c.fraction);
        EXPECT_EQ(stored->step_text, c.step);
    }
}

TEST(RunWorker, ARealInstallOnADetachedThreadReachesTheDoneScreen) {
    test::TempDir temp;
    InstallerApp app;
    app.options.dir = temp / L"Vornel";
    // With these three options off, the test asks for the program folder alone, inside the
    // temporary directory.
    app.options.shortcuts = false;
    app.options.register_ = false;
    app.options.associate = false;
    app.exit_report = std::make_shared<ExitReport>();
    start_operation(app, Operation::Install, std::make_shared<tk::RepaintHandle>(), start_detached_worker);
    ASSERT_TRUE(std::holds_alternative<screen::Working>(app.screen));

    std::vector<std::string> steps;
    // A detached thread cannot be joined, so the test polls the way the window would. 3000 rounds
    // of at least 5 ms give the install 15 s or more before the assertion below fails.
    for (int frame = 0; frame < 3000 && std::holds_alternative<screen::Working>(app.screen); ++frame) {
        auto& working = std::get<screen::Working>(app.screen);
        const WorkingStep step = step_working(working, 1.0f / 60);
        // Keeps a text only when it changes. Polling can miss a short step, which is why only the
        // first and last entries are checked.
        if (steps.empty() || steps.back() != step.read.step_text) steps.push_back(step.read.step_text);
        if (step.complete) app.screen = finish_working(working, app.exit_report.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On failure, prints the message of the Failed screen, or nothing if the work was still
    // running.
    ASSERT_TRUE(std::holds_alternative<screen::Done>(app.screen))
        << (std::holds_alternative<screen::Failed>(app.screen) ? std::get<screen::Failed>(app.screen).message.text : "");
    EXPECT_EQ(std::get<screen::Done>(app.screen).op, Operation::Install);
    EXPECT_EQ(steps.front(), "Préparation…");
    EXPECT_EQ(steps.back(), "Terminé");
    EXPECT_TRUE(test::exists(app.options.dir + L"\\Vornel.exe"));
    // A successful install must leave no exit request behind.
    EXPECT_FALSE(app.exit_report->request.lock()->has_value());
}

}  // namespace
}  // namespace vornel
