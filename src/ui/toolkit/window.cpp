// The toolkit's native half: the Win32 window, its OpenGL context, the event
// loop and the window commands.
//
// [SECTION] Repaint requests, the clear colour
// [SECTION] OpenGL, loaded at run time from the system folder
// [SECTION] The window: creation, message handling, the loop, frames
// [SECTION] run_native

#include "ui/toolkit/window.h"

#include <shellscalingapi.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_win32.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/error_text.h"
#include "common/handles.h"
#include "common/text.h"
#include "ui/toolkit/imgui_colors.h"
#include "ui/toolkit/native_handles.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

namespace vornel::tk {
namespace {

// Posted by RepaintHandle, from any thread.
constexpr UINT WM_APP_REPAINT = WM_APP + 1;
constexpr double FRAME_INTERVAL = 1.0 / 60;

}  // namespace

// [SECTION] Repaint requests, the clear colour ----------------------------------

void RepaintHandle::request_repaint() {
    std::lock_guard lock(mutex_);
    // One message on its way is enough: the window clears the mark when it
    // takes the message, so a later request posts again.
    if (hwnd_ == nullptr || posted_) return;
    if (PostMessageW(hwnd_, WM_APP_REPAINT, 0, 0)) posted_ = true;
}

std::array<float, 4> App::clear_color(const Visuals& visuals) const {
    const ImVec4 c = to_imvec4(visuals.panel_fill);
    return {c.x, c.y, c.z, c.w};
}

namespace {

// [SECTION] OpenGL --------------------------------------------------------------

// opengl32.dll is not one of the system's known DLLs, so an import would let a
// planted copy beside the program be loaded first: it is loaded by full
// system path, and ImGui's loader then finds the same module by name.
struct Wgl {
    UniqueModule module;
    HGLRC(WINAPI* create_context)(HDC) = nullptr;
    BOOL(WINAPI* delete_context)(HGLRC) = nullptr;
    BOOL(WINAPI* make_current)(HDC, HGLRC) = nullptr;

    std::optional<RunError> load() {
        module = UniqueModule(LoadLibraryExW(L"opengl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!module.valid()) return RunError{"OpenGL ne se charge pas : " + win32_error_text(GetLastError())};
        find(create_context, "wglCreateContext");
        find(delete_context, "wglDeleteContext");
        find(make_current, "wglMakeCurrent");
        if (!create_context || !delete_context || !make_current)
            return RunError{"OpenGL est incomplet : " + win32_error_text(GetLastError())};
        return std::nullopt;
    }

    template <class F>
    void find(F& function, const char* name) {
        function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
    }
};

// Describing a pixel format of the display loads and starts the driver, once
// for the whole process. Nothing is reported from here: should it fail, the
// window's own setup fails the same way and says so.
void start_gl_driver() {
    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return;
    PIXELFORMATDESCRIPTOR pfd{};
    DescribePixelFormat(display, 1, sizeof pfd, &pfd);
    DeleteDC(display);
}

UniqueHicon make_icon(const IconData& icon) {
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() < std::size_t{icon.width} * icon.height * 4) return {};
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(icon.width);
    header.bV5Height = -static_cast<LONG>(icon.height);  // rows from the top
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color) return {};
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < std::size_t{icon.width} * icon.height; ++i) {
        out[i * 4 + 0] = icon.rgba[i * 4 + 2];
        out[i * 4 + 1] = icon.rgba[i * 4 + 1];
        out[i * 4 + 2] = icon.rgba[i * 4 + 0];
        out[i * 4 + 3] = icon.rgba[i * 4 + 3];
    }
    // The alpha channel decides; the mask only has to exist.
    HBITMAP mask = CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    UniqueHicon result(mask ? CreateIconIndirect(&info) : nullptr);
    if (mask) DeleteObject(mask);
    DeleteObject(color);
    return result;
}

// [SECTION] The window ----------------------------------------------------------

// Everything a frame's rendering depends on, as bytes: two frames with the
// same bytes paint the same picture. The font texture is not in them; the
// window counts a new upload as a lost picture.
void frame_bytes(const ImDrawData& data, const std::array<float, 4>& clear, std::vector<std::byte>& out) {
    out.clear();
    const auto put = [&out](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::byte*>(p);
        out.insert(out.end(), b, b + n);
    };
    const auto put_value = [&put](const auto& v) { put(&v, sizeof v); };
    put_value(clear);
    put_value(data.DisplayPos);
    put_value(data.DisplaySize);
    put_value(data.FramebufferScale);
    put_value(data.CmdListsCount);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        put_value(list.CmdBuffer.Size);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // Field by field: the record has padding.
            put_value(cmd.ClipRect);
            put_value(cmd.TextureId);
            put_value(cmd.VtxOffset);
            put_value(cmd.IdxOffset);
            put_value(cmd.ElemCount);
            put_value(cmd.UserCallback);
            put_value(cmd.UserCallbackData);
        }
        put_value(list.IdxBuffer.Size);
        put(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.size_in_bytes()));
        put_value(list.VtxBuffer.Size);
        put(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.size_in_bytes()));
    }
}

bool is_button_transition(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONUP: case WM_XBUTTONDBLCLK:
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        return true;
    default:
        return false;
    }
}

}  // namespace

class Window {
public:
    Window(const WindowOptions& options) : options_(options) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    std::optional<RunError> open(std::string_view app_name, const AppCreator& create);
    void run_loop();

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT msg, WPARAM wparam, LPARAM lparam);
    std::optional<RunError> create_window(std::string_view app_name);
    std::optional<RunError> create_gl();
    void place_centered();
    SIZE outer_size(Vec2 inner, UINT dpi) const;
    double seconds() const;
    void run_frame();
    void present(bool screenshot);
    void release_held_input();
    bool holds_key(WPARAM vk) const;

    WindowOptions options_;
    HINSTANCE instance_ = GetModuleHandleW(nullptr);
    DWORD style_ = 0;
    DWORD ex_style_ = 0;
    // Released in the reverse order: the application, the ImGui context, the
    // OpenGL context, the device context, the window, its icon, its class, and
    // last opengl32.dll, whose functions the OpenGL context is deleted with.
    Wgl wgl_;
    WindowClass class_;
    UniqueHicon icon_;
    UniqueWindow hwnd_;
    WindowDc dc_;
    GlContext gl_;
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<App> app_;
    bool imgui_win32_ = false;
    bool imgui_gl_ = false;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::optional<UINT> pending_dpi_;
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};

    bool need_frame_ = true;
    bool input_transition_ = false;  // a button or key changed since the last frame
    bool close_pending_ = false;     // a close request for the next frame's input
    bool closed_ = false;
    bool screenshot_wanted_ = false;
    bool previous_frame_wanted_more_ = false;
    bool previous_frame_missed_fonts_ = false;
    bool paced_ = true;  // the next frame waits for display pace
    double last_frame_start_ = -1;
    // What the window shows: the bytes of the last presented frame, unless
    // the picture was lost since (exposed, resized, new font texture).
    std::vector<std::byte> presented_;
    std::vector<std::byte> frame_;
    bool picture_lost_ = true;
    std::vector<Event> pending_events_;
    bool mouse_inside_ = false;
    HCURSOR arrow_ = nullptr;
    HCURSOR hand_ = nullptr;
    HCURSOR cursor_ = nullptr;
};

LRESULT CALLBACK Window::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        window->hwnd_ = UniqueWindow(hwnd);
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, msg, wparam, lparam);
    return window->handle(msg, wparam, lparam);
}

LRESULT Window::handle(UINT msg, WPARAM wparam, LPARAM lparam) {
    // The repeats of a key the toolkit does not hold: it went down while
    // another window had the keyboard, or was let go when this one lost it.
    // Neither a fresh press nor a key held.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && (lparam & (1 << 30)) != 0 && !holds_key(wparam))
        return DefWindowProcW(hwnd_.get(), msg, wparam, lparam);
    if (imgui_win32_) ImGui_ImplWin32_WndProcHandler(hwnd_.get(), msg, wparam, lparam);
    if (is_button_transition(msg)) {
        // One change of a button or key per frame: a press and its release
        // that arrive together must not cancel out before a frame sees them.
        input_transition_ = true;
        need_frame_ = true;
        if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wparam == VK_RETURN && (lparam & (1 << 30)) == 0)
            pending_events_.push_back(KeyPressEvent{Key::Enter});
    }
    switch (msg) {
    case WM_MOUSEMOVE:
        mouse_inside_ = true;
        need_frame_ = true;
        break;
    case WM_MOUSELEAVE:
        mouse_inside_ = false;
        need_frame_ = true;
        break;
    case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL: case WM_CHAR: case WM_SETFOCUS:
        need_frame_ = true;
        break;
    case WM_KILLFOCUS:
        release_held_input();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) release_held_input();
        need_frame_ = true;
        break;
    case WM_SIZE: case WM_SHOWWINDOW:
        picture_lost_ = true;
        need_frame_ = true;
        break;
    case WM_PAINT:
        // Uncovered or shown: the system may have thrown away what was there.
        ValidateRect(hwnd_.get(), nullptr);
        picture_lost_ = true;
        need_frame_ = true;
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every frame covers the whole client area
    case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT) {
            SetCursor(cursor_);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // Not destroyed here: the next frame sees the request and may cancel it.
        close_pending_ = true;
        need_frame_ = true;
        return 0;
    case WM_APP_REPAINT:
        if (ctx_) {
            std::lock_guard lock(ctx_->repaint_handle_->mutex_);
            ctx_->repaint_handle_->posted_ = false;
        }
        need_frame_ = true;
        return 0;
    case WM_DPICHANGED: {
        pending_dpi_ = HIWORD(wparam);
        picture_lost_ = true;
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd_.get(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        need_frame_ = true;
        return 0;
    }
    case WM_GETMINMAXINFO:
        if (options_.min_inner_size && hwnd_.valid()) {
            const SIZE min = outer_size(*options_.min_inner_size, dpi_);
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = {min.cx, min.cy};
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd_.get(), msg, wparam, lparam);
}

// ImGui hears of a loss of focus only as a state that the next frame reads:
// when the focus goes and comes back before it (a modal window opened inside
// a frame), the keys stay down, their releases gone to the other window.
// So they are let go here, as the notice arrives.
void Window::release_held_input() {
    need_frame_ = true;
    // The window still hears of its loss of focus while it is destroyed,
    // after the context.
    if (!ImGui::GetCurrentContext()) return;
    ctx_->release_held_input();
    // The capture was taken for the press that is now cancelled.
    if (GetCapture() == hwnd_.get()) ReleaseCapture();
}

bool Window::holds_key(WPARAM vk) const {
    if (!ImGui::GetCurrentContext()) return false;
    const ImGuiIO& io = ImGui::GetIO();
    return vk < static_cast<WPARAM>(IM_ARRAYSIZE(io.KeysDown)) && io.KeysDown[vk];
}

SIZE Window::outer_size(Vec2 inner, UINT dpi) const {
    const float scale = dpi / static_cast<float>(USER_DEFAULT_SCREEN_DPI);
    RECT r{0, 0, static_cast<LONG>(std::lround(inner.x * scale)), static_cast<LONG>(std::lround(inner.y * scale))};
    AdjustWindowRectExForDpi(&r, style_, FALSE, ex_style_, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

double Window::seconds() const {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
}

std::optional<RunError> Window::create_window(std::string_view app_name) {
    const std::wstring class_name = L"Vornel.Window." + to_wide(app_name);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;  // OpenGL keeps its pixel format on the one device context
    wc.lpfnWndProc = &Window::window_proc;
    wc.hInstance = instance_;
    wc.lpszClassName = class_name.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return RunError{"la classe de fenêtre est refusée : " + win32_error_text(GetLastError())};
    class_ = WindowClass(class_name, instance_);

    style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if (options_.resizable) style_ |= WS_THICKFRAME;
    if (options_.maximize_button) style_ |= WS_MAXIMIZEBOX;
    const std::wstring title = to_wide(options_.title);
    if (!CreateWindowExW(ex_style_, class_.name(), title.c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this))
        return RunError{"la fenêtre n'a pas pu être créée : " + win32_error_text(GetLastError())};

    if (options_.icon) icon_ = make_icon(*options_.icon);
    if (icon_.valid()) {
        SendMessageW(hwnd_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
        SendMessageW(hwnd_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
    }
    place_centered();
    return std::nullopt;
}

void Window::place_centered() {
    POINT pointer{};
    GetCursorPos(&pointer);
    HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
    UINT dpi_x = USER_DEFAULT_SCREEN_DPI, dpi_y = USER_DEFAULT_SCREEN_DPI;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_x = GetDpiForWindow(hwnd_.get());
    dpi_ = dpi_x;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    const RECT work = info.rcWork;
    const auto place = [&] {
        const SIZE outer = outer_size(options_.inner_size, dpi_);
        const LONG x = work.left + (work.right - work.left - outer.cx) / 2;
        const LONG y = work.top + (work.bottom - work.top - outer.cy) / 2;
        SetWindowPos(hwnd_.get(), nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place();
    // The window now lives on that monitor; should the system still see
    // another scale for it, its own word wins.
    if (const UINT window_dpi = GetDpiForWindow(hwnd_.get()); window_dpi != 0 && window_dpi != dpi_) {
        dpi_ = window_dpi;
        place();
    }
    // Frames drawn by something other than the system (no window manager, a
    // themed frame) may take more or less room than the system computes.
    const float scale = dpi_ / static_cast<float>(USER_DEFAULT_SCREEN_DPI);
    const LONG want_w = std::lround(options_.inner_size.x * scale), want_h = std::lround(options_.inner_size.y * scale);
    RECT client{}, outer{};
    GetClientRect(hwnd_.get(), &client);
    GetWindowRect(hwnd_.get(), &outer);
    const LONG dw = want_w - client.right, dh = want_h - client.bottom;
    if (dw != 0 || dh != 0)
        SetWindowPos(hwnd_.get(), nullptr, outer.left - dw / 2, outer.top - dh / 2, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<RunError> Window::create_gl() {
    dc_ = WindowDc(hwnd_.get(), GetDC(hwnd_.get()));
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = dc_.valid() ? ChoosePixelFormat(dc_.get(), &pfd) : 0;
    if (format == 0 || !SetPixelFormat(dc_.get(), format, &pfd))
        return RunError{"aucun format d'affichage OpenGL ne convient : " + win32_error_text(GetLastError())};
    gl_ = GlContext(wgl_.create_context(dc_.get()), wgl_.make_current, wgl_.delete_context);
    if (!gl_.valid() || !wgl_.make_current(dc_.get(), gl_.get()))
        return RunError{"le contexte OpenGL n'a pas pu être créé : " + win32_error_text(GetLastError())};
    if (imgl3wInit() != GL3W_OK) {
        const char* version = glGetString ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : nullptr;
        return RunError{"OpenGL 3 est nécessaire, le système offre OpenGL " + std::string(version ? version : "?")};
    }
    return std::nullopt;
}

std::optional<RunError> Window::open(std::string_view app_name, const AppCreator& create) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
    // The manifest asks for this already; a program without one (a test)
    // gets it here. Refused when already set, which is fine.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (auto error = wgl_.load()) return error;
    // Starting the OpenGL driver takes longer than building the window: it
    // starts on a thread of its own meanwhile.
    std::jthread driver_start(start_gl_driver);
    arrow_ = cursor_ = LoadCursorW(nullptr, IDC_ARROW);
    hand_ = LoadCursorW(nullptr, IDC_HAND);
    if (auto error = create_window(app_name)) return error;
    driver_start.join();
    if (auto error = create_gl()) return error;

    ctx_.reset(new Context(dpi_ / static_cast<float>(USER_DEFAULT_SCREEN_DPI)));
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NoMouseCursorChange;
    imgui_win32_ = ImGui_ImplWin32_Init(hwnd_.get());
    imgui_gl_ = imgui_win32_ && ImGui_ImplOpenGL3_Init(nullptr);
    if (!imgui_gl_) return RunError{"le rendu OpenGL n'a pas pu démarrer"};
    ctx_->prepare_fonts();
    ImGui_ImplOpenGL3_NewFrame();  // shaders, buffers and the first font texture
    {
        std::lock_guard lock(ctx_->repaint_handle_->mutex_);
        ctx_->repaint_handle_->hwnd_ = hwnd_.get();
    }

    CreationContext creation{*ctx_};
    app_ = create(creation);
    if (!app_) return RunError{"l'application n'a pas pu démarrer"};
    ShowWindow(hwnd_.get(), SW_SHOW);
    return std::nullopt;
}

void Window::run_loop() {
    while (!closed_) {
        MSG msg;
        while (!input_transition_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                closed_ = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (closed_) break;
        if (!need_frame_) {
            // Idle: sleep until the system has something for this thread.
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        const double wait = last_frame_start_ + FRAME_INTERVAL - seconds();
        if (!input_transition_ && paced_ && last_frame_start_ >= 0 && wait > 0) {
            // Frames back to back (an animation, capture) run at display pace.
            const DWORD ms = static_cast<DWORD>(std::ceil(wait * 1000));
            MsgWaitForMultipleObjectsEx(0, nullptr, std::max<DWORD>(ms, 1), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        run_frame();
    }
}

void Window::run_frame() {
    need_frame_ = false;
    input_transition_ = false;
    if (pending_dpi_) {
        dpi_ = *std::exchange(pending_dpi_, std::nullopt);
        ctx_->set_pixels_per_point(dpi_ / static_cast<float>(USER_DEFAULT_SCREEN_DPI));
    }
    if (ctx_->prepare_fonts()) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        picture_lost_ = true;  // the same texture name may now hold other glyphs
    }
    const double now = seconds();
    ctx_->begin_frame(now, previous_frame_wanted_more_);
    last_frame_start_ = now;
    ctx_->input_.events = std::move(pending_events_);
    pending_events_.clear();
    ctx_->input_.close_requested = std::exchange(close_pending_, false);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
    app_->update(*ctx_);
    ImGui::Render();
    if (std::exchange(ctx_->modal_call_returned_, false)) release_held_input();

    const auto sent = [&](ViewportCommand c) {
        return std::find(ctx_->commands_.begin(), ctx_->commands_.end(), c) != ctx_->commands_.end();
    };
    const bool screenshot = screenshot_wanted_ || sent(ViewportCommand::Screenshot);
    // Text asked for a size the atlas lacked: that frame showed stand-in
    // glyphs, so it is not shown; the atlas grows and the frame runs again.
    // Only once in a row, so that a frame can never hold the window back.
    const bool missed = ctx_->take_missed_fonts() && !previous_frame_missed_fonts_;
    previous_frame_missed_fonts_ = missed;
    if (missed) {
        screenshot_wanted_ = screenshot;
        need_frame_ = true;
    } else {
        present(screenshot);
    }

    if (ctx_->input_.close_requested && !sent(ViewportCommand::CancelClose)) {
        closed_ = true;
    } else if (sent(ViewportCommand::Close)) {
        close_pending_ = true;
        need_frame_ = true;
    }
    const bool wants_more = ctx_->repaint_requested_ || ctx_->any_animation_moving();
    if (wants_more) need_frame_ = true;
    previous_frame_wanted_more_ = need_frame_;
    paced_ = !ctx_->immediate_repaint_;

    // Every pointer move sets the cursor again (WM_SETCURSOR); a frame sets
    // it only when it changes, for a pointer that rests.
    const HCURSOR wanted = ctx_->cursor_ == CursorIcon::PointingHand ? hand_ : arrow_;
    if (wanted != cursor_) {
        cursor_ = wanted;
        if (mouse_inside_) SetCursor(cursor_);
    }
}

void Window::present(bool screenshot) {
    const ImGuiIO& io = ImGui::GetIO();
    const int width = static_cast<int>(io.DisplaySize.x), height = static_cast<int>(io.DisplaySize.y);
    const std::array<float, 4> clear = app_->clear_color(ctx_->style().visuals);
    // A pointer moving over an empty place, a repaint that changed nothing:
    // the window shows that picture already, and rendering it again would
    // cost many times what building the frame did. A screenshot is always
    // rendered afresh.
    frame_bytes(*ImGui::GetDrawData(), clear, frame_);
    if (!screenshot && !picture_lost_ && frame_ == presented_) return;
    glViewport(0, 0, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    screenshot_wanted_ = false;
    if (screenshot && width > 0 && height > 0) {
        auto image = std::make_shared<ColorImage>();
        image->width = static_cast<std::uint32_t>(width);
        image->height = static_cast<std::uint32_t>(height);
        const std::size_t row = std::size_t{image->width} * 4;
        std::vector<std::uint8_t> bottom_up(row * image->height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
        image->rgba.resize(bottom_up.size());
        for (std::uint32_t y = 0; y < image->height; ++y)
            std::copy_n(bottom_up.data() + (image->height - 1 - y) * row, row, image->rgba.data() + y * row);
        // The window is opaque on the screen, whatever the buffer keeps.
        for (std::size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 255;
        pending_events_.push_back(ScreenshotEvent{std::move(image)});
        need_frame_ = true;
    } else if (screenshot) {
        screenshot_wanted_ = true;  // minimised: the next frame with pixels
    }
    SwapBuffers(dc_.get());
    std::swap(presented_, frame_);
    picture_lost_ = false;
}

Window::~Window() {
    if (ctx_) {
        std::lock_guard lock(ctx_->repaint_handle_->mutex_);
        ctx_->repaint_handle_->hwnd_ = nullptr;
    }
    app_.reset();
    // The backends go while the ImGui context and the OpenGL context they
    // were started in still exist; the members follow in their order.
    if (imgui_gl_) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_win32_) ImGui_ImplWin32_Shutdown();
}

// [SECTION] run_native ----------------------------------------------------------

std::optional<RunError> run_native(std::string_view app_name, const WindowOptions& options, const AppCreator& create) {
    Window window(options);
    if (auto error = window.open(app_name, create)) return error;
    window.run_loop();
    return std::nullopt;
}

}  // namespace vornel::tk
