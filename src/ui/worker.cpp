#include "ui/worker.h"

#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/install.h"
#include "engine/uninstall.h"
#include "ui/test_seams.h"

namespace vornel {

Engine real_engine() { return {run_install, run_uninstall}; }

SharedProgress new_progress_record() {
    return std::make_shared<PoisonableMutex<ProgressState>>(ProgressState{"Préparation…", 0.0f, std::nullopt});
}

void report_progress(PoisonableMutex<ProgressState>& record, tk::RepaintHandle* repaint, float fraction,
                     std::string_view step) {
    {
        auto guard = record.lock();
        if (!guard.poisoned()) {
            guard->fraction = fraction;
            guard->step_text.assign(step);
        }
    }
    if (repaint) repaint->request_repaint();
}

void run_worker(WorkerJob job) { run_worker(std::move(job), real_engine()); }

void run_worker(WorkerJob job, const Engine& engine) {
    PoisonableMutex<ProgressState>& record = *job.progress_state;
    tk::RepaintHandle* const repaint = job.repaint_handle.get();
    const ProgressFn progress = [&record, repaint](float fraction, std::string_view step) {
        report_progress(record, repaint, fraction, step);
    };

    std::optional<Result<Outcome>> result;
    try {
        const EngineSequence& sequence = job.operation == Operation::Uninstall ? engine.uninstall : engine.install;
        result.emplace(sequence(job.options, progress));
    } catch (...) {
        // Whatever escaped the engine is of no use to the user; the window
        // shows the one generic failure instead.
        result.emplace(UserMessage{UNEXPECTED_FAILURE});
    }

    {
        auto guard = record.lock();
        // A poisoned record takes nothing: the result is destroyed with this frame.
        if (!guard.poisoned()) guard->outcome = std::move(result);
    }
    if (repaint) repaint->request_repaint();
}

bool start_detached_worker(WorkerJob job) {
    try {
        std::thread(static_cast<void (*)(WorkerJob)>(run_worker), std::move(job)).detach();
        return true;
    } catch (const std::system_error&) {
        // The thread's copy of the job went with the failed start.
        return false;
    }
}

}  // namespace vornel
