#pragma once
// Inside the toolkit only: one owner for each of the window's own handles,
// like common/handles.h, for those whose release needs more than the handle.

#include <windows.h>

#include <string>
#include <utility>

#include "common/handles.h"

namespace vornel::tk {

// The window stops reaching its object before it goes: the messages of its
// destruction find no user data and take the default handling.
struct OwnWindowTraits {
    using Value = HWND;
    static Value empty() { return nullptr; }
    static void close(Value v) {
        SetWindowLongPtrW(v, GWLP_USERDATA, 0);
        DestroyWindow(v);
    }
};
using UniqueWindow = UniqueResource<OwnWindowTraits>;

// A window class registered for this run, unregistered when the window has gone.
class WindowClass {
public:
    WindowClass() = default;
    WindowClass(std::wstring name, HINSTANCE instance) : name_(std::move(name)), instance_(instance) {}
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;
    WindowClass& operator=(WindowClass&& other) noexcept {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, {});
            instance_ = other.instance_;
        }
        return *this;
    }
    ~WindowClass() { reset(); }

    const wchar_t* name() const { return name_.c_str(); }
    void reset() {
        if (!name_.empty()) UnregisterClassW(name_.c_str(), instance_);
        name_.clear();
    }

private:
    std::wstring name_;
    HINSTANCE instance_ = nullptr;
};

// The window's device context, released to the window it came from.
class WindowDc {
public:
    WindowDc() = default;
    WindowDc(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    WindowDc& operator=(WindowDc&& other) noexcept {
        if (this != &other) {
            reset();
            hwnd_ = other.hwnd_;
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    ~WindowDc() { reset(); }

    HDC get() const { return dc_; }
    bool valid() const { return dc_ != nullptr; }
    void reset() {
        if (dc_) ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
    }

private:
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// The OpenGL context, made current no more and deleted through the functions
// of the opengl32.dll that made it (which outlives it).
class GlContext {
public:
    using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
    using DeleteContext = BOOL(WINAPI*)(HGLRC);

    GlContext() = default;
    GlContext(HGLRC gl, MakeCurrent make_current, DeleteContext delete_context)
        : gl_(gl), make_current_(make_current), delete_context_(delete_context) {}
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    GlContext& operator=(GlContext&& other) noexcept {
        if (this != &other) {
            reset();
            gl_ = std::exchange(other.gl_, nullptr);
            make_current_ = other.make_current_;
            delete_context_ = other.delete_context_;
        }
        return *this;
    }
    ~GlContext() { reset(); }

    HGLRC get() const { return gl_; }
    bool valid() const { return gl_ != nullptr; }
    void reset() {
        if (gl_) {
            make_current_(nullptr, nullptr);
            delete_context_(gl_);
        }
        gl_ = nullptr;
    }

private:
    HGLRC gl_ = nullptr;
    MakeCurrent make_current_ = nullptr;
    DeleteContext delete_context_ = nullptr;
};

}  // namespace vornel::tk
