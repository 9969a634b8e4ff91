#pragma once
// The progress record that an operation's worker fills and the window reads:
// the only thing the two threads share.

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "engine/types.h"
#include "ui/poisonable_mutex.h"

namespace vornel {

struct ProgressState {
    std::string step_text;                   // the latest step the engine reported
    float fraction = 0;                      // the latest fraction, as reported
    std::optional<Result<Outcome>> outcome;  // the engine's result once stored, until the window takes it
};

// Shared by the working screen and the worker; the mutex guards all three fields.
using SharedProgress = std::shared_ptr<PoisonableMutex<ProgressState>>;

}  // namespace vornel
