#pragma once
// Marks a poisonable mutex as a holder that failed would: an exception escapes
// while the lock is held.

#include <stdexcept>

namespace vornel::test {

template <class Mutex>
void poison(Mutex& mutex) {
    try {
        auto guard = mutex.lock();
        throw std::runtime_error("a holder failed");
    } catch (const std::runtime_error&) {
    }
}

}  // namespace vornel::test
