#pragma once
// What a test can bend in the window, declared together. The program itself
// always passes the real thing: real_engine() to the worker,
// start_detached_worker to start_operation; the screen trace only writes.
//
//   Engine, run_worker(job, engine)  the engine sequences a worker runs, to
//                                    provoke what the real ones cannot be made
//                                    to do (throw);
//   WorkerStarter                    how start_operation starts its worker, to
//                                    provoke a refused thread;
//   TRACE_SCREENS_VARIABLE           set in the environment, every change of
//                                    screen is written to the standard output,
//                                    so that a test driving the window can follow it.

#include <functional>

#include "common/result.h"
#include "engine/types.h"
#include "ui/worker.h"

namespace vornel {

// The engine's two sequences.
using EngineSequence = std::function<Result<Outcome>(const InstallOptions&, const ProgressFn&)>;
struct Engine {
    EngineSequence install;
    EngineSequence uninstall;
};
Engine real_engine();

// The whole body of the worker thread, with the given sequences.
void run_worker(WorkerJob job, const Engine& engine);

// Starts the worker of a job; false when the system refused the thread (the
// job is then released).
using WorkerStarter = std::function<bool(WorkerJob)>;

inline constexpr const wchar_t* TRACE_SCREENS_VARIABLE = L"VORNEL_TRACE_SCREENS";

}  // namespace vornel
