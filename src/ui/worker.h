#pragma once
// The worker thread of one operation: runs the engine's install or uninstall
// sequence off the window's thread and leaves the result in the progress
// record, which is all it shares with the window.

#include <memory>
#include <string_view>

#include "common/result.h"
#include "engine/types.h"
#include "ui/app_state.h"
#include "ui/progress.h"
#include "ui/toolkit/toolkit.h"

namespace vornel {

inline constexpr const char* UNEXPECTED_FAILURE = "Une erreur inattendue est survenue.";

// Everything the worker thread owns, handed over whole when it starts.
struct WorkerJob {
    InstallOptions options;  // a copy: later edits in the window do not reach it
    SharedProgress progress_state;
    std::shared_ptr<tk::RepaintHandle> repaint_handle;
    Operation operation = Operation::Install;
};

// A new record with the values of a fresh start: "Préparation…", 0, no result.
SharedProgress new_progress_record();

// The window's ProgressFn: stores the values unchanged (nothing on a poisoned
// record), then asks for a repaint after unlocking.
void report_progress(PoisonableMutex<ProgressState>& record, tk::RepaintHandle* repaint, float fraction,
                     std::string_view step);

// The whole body of the worker thread, with the real engine (test_seams.h
// has the one that takes other sequences).
void run_worker(WorkerJob job);

// Starts run_worker with the job on a new, detached thread; false when the
// system refused the thread (the job is then released). A WorkerStarter
// (test_seams.h).
bool start_detached_worker(WorkerJob job);

}  // namespace vornel
