/*
 * Ties the lifetime of a Windows handle to a C++ object. The template holds a single value and
 * asks its traits two things: which value means that nothing is held, and which call gives the
 * handle back. A move leaves that empty value in the source, so only the new owner closes the
 * handle, when it is reset, assigned to or destroyed.
 */
#pragma once
// One owner per Windows handle: small move-only wrappers, no implicit conversion.

#include <windows.h>

#include <utility>

namespace vornel {

template <class Traits>
class UniqueResource {
public:
    using Value = typename Traits::Value;

    UniqueResource() = default;
    explicit UniqueResource(Value v) : value_(v) {}
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(std::exchange(other.value_, Traits::empty())) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        // Without this test a self-move would close the handle and keep only the empty value.
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, Traits::empty());
        }
        return *this;
    }
    ~UniqueResource() { reset(); }

    Value get() const { return value_; }
    bool valid() const { return value_ != Traits::empty(); }
    // For calls that return a handle through a pointer: the held one is closed first, as the write
    // would otherwise lose it.
    Value* out() {
        reset();
        return &value_;
    }
    // From here on the caller must close the handle; the destructor no longer will.
    Value release() { return std::exchange(value_, Traits::empty()); }
    void reset() {
        if (valid()) Traits::close(value_);
        value_ = Traits::empty();
    }

private:
    Value value_ = Traits::empty();
};

struct NullHandleTraits {
    using Value = HANDLE;
    static Value empty() { return nullptr; }
    static void close(Value v) { CloseHandle(v); }
};
struct FileHandleTraits {
    using Value = HANDLE;
    // CreateFileW reports failure with this value, not with null, so valid() can test its result
    // directly.
    static Value empty() { return INVALID_HANDLE_VALUE; }
    static void close(Value v) { CloseHandle(v); }
};
struct HkeyTraits {
    using Value = HKEY;
    static Value empty() { return nullptr; }
    static void close(Value v) { RegCloseKey(v); }  // status ignored: nothing to do about it
};

struct HiconTraits {
    using Value = HICON;
    static Value empty() { return nullptr; }
    static void close(Value v) { DestroyIcon(v); }
};
struct HmoduleTraits {
    using Value = HMODULE;
    static Value empty() { return nullptr; }
    static void close(Value v) { FreeLibrary(v); }
};

using UniqueHandle = UniqueResource<NullHandleTraits>;  // processes, threads, pipes' other ends
using UniqueFile = UniqueResource<FileHandleTraits>;    // CreateFileW results
using UniqueHkey = UniqueResource<HkeyTraits>;
using UniqueHicon = UniqueResource<HiconTraits>;      // CreateIconIndirect results
using UniqueModule = UniqueResource<HmoduleTraits>;   // LoadLibraryExW results

}  // namespace vornel
