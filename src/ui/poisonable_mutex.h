#pragma once
// A value shared between threads behind a mutex that remembers an exception
// escaping while it was held. A poisoned mutex still locks and unlocks; each
// holder sees the mark and takes its own fallback. The mark is never cleared.

#include <exception>
#include <mutex>
#include <utility>

namespace vornel {

template <class T>
class PoisonableMutex {
public:
    template <class... Args>
    explicit PoisonableMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}
    PoisonableMutex(const PoisonableMutex&) = delete;
    PoisonableMutex& operator=(const PoisonableMutex&) = delete;

    class [[nodiscard]] Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            // A holder already unwinding an earlier failure when it locked
            // does not mark the value: only a failure that starts inside does.
            if (std::uncaught_exceptions() > exceptions_at_lock_) owner_.poisoned_ = true;
            owner_.mutex_.unlock();
        }

        // True when the mark was set before this lock was taken.
        bool poisoned() const { return poisoned_at_lock_; }
        T& operator*() { return owner_.value_; }
        T* operator->() { return &owner_.value_; }

    private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex& owner)
            : owner_(owner), exceptions_at_lock_((owner.mutex_.lock(), std::uncaught_exceptions())),
              poisoned_at_lock_(owner.poisoned_) {}
        PoisonableMutex& owner_;
        int exceptions_at_lock_;
        bool poisoned_at_lock_;
    };

    Guard lock() { return Guard(*this); }

private:
    std::mutex mutex_;
    bool poisoned_ = false;  // read and written only with the mutex held
    T value_;
};

}  // namespace vornel
