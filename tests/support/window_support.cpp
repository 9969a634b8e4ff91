/*
 * Runs window programs as child processes, sends them input, and reads back their windows, output
 * and pixels. A start takes the machine-wide scale lock, launches the child with a thread on each
 * pipe, and lets the lock go once a window shows or the wait for it ends. Windows are found by
 * listing the visible top-level ones of a process id, which the title searches build on. Pictures
 * from files and from the screen both end up as tightly packed RGBA rows, so that they can be
 * compared pixel by pixel.
 */
#include "support/window_support.h"

#include <atomic>
#include <ostream>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include <stb_image.h>

namespace vornel::test {

// The name makes every test process of the session share one mutex. Ownership belongs to the
// thread: a thread that already holds the lock can take it again without blocking, and the lock
// must be destroyed on the thread that made it.
DisplayScaleLock::DisplayScaleLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\VornelTestDisplayScale")) {
    if (!mutex_) throw std::runtime_error("cannot create the display scale lock");
    WaitForSingleObject(mutex_, INFINITE);  // an abandoned lock is taken all the same
}

DisplayScaleLock::~DisplayScaleLock() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

ChildProcess::ChildProcess(const std::wstring& exe, const std::wstring& args, const RunOptions& options) {
    const PipedChild child = start_piped(exe, args, options);
    const PROCESS_INFORMATION& pi = child.process;
    out_ = child.out;
    err_ = child.err;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    // Each pipe has its own thread, so that a child filling one of them is not blocked while the
    // other is read. The threads write straight into the members, which may be read only after the
    // joins.
    out_thread_ = std::thread(drain_pipe, out_, &out_text_);
    err_thread_ = std::thread(drain_pipe, err_, &err_text_);
}

ChildProcess::~ChildProcess() {
    if (running()) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, INFINITE);
    }
    // Not joinable when wait has already joined it.
    if (out_thread_.joinable()) out_thread_.join();
    if (err_thread_.joinable()) err_thread_.join();
    CloseHandle(out_);
    CloseHandle(err_);
    CloseHandle(process_);
}

bool ChildProcess::running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// Looks at the windows before testing for the end, so even a timeout of 0 gets one look. A child
// that has ended stops the search early.
HWND ChildProcess::find_window(const std::optional<std::wstring>& title, DWORD timeout_ms) const {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        for (const auto& [hwnd, text] : process_windows(pid_))
            if (!title || text == *title) return hwnd;
        if (!running() || GetTickCount64() > deadline) return nullptr;
        Sleep(20);
    }
}

// The joins come after the process has ended and before the texts are copied, so the result holds
// the whole output. A second call skips the joins and gives the same result.
ProcessResult ChildProcess::wait(DWORD timeout_ms) {
    if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, INFINITE);
    }
    if (out_thread_.joinable()) out_thread_.join();
    if (err_thread_.joinable()) err_thread_.join();
    ProcessResult result;
    GetExitCodeProcess(process_, &result.exit_code);
    result.out = out_text_;
    result.err = err_text_;
    return result;
}

std::unique_ptr<ChildProcess> start_window_program(const std::wstring& exe, const std::wstring& args,
                                                   const RunOptions& options) {
    DisplayScaleLock lock;
    auto child = std::make_unique<ChildProcess>(exe, args, options);
    // Called for its wait alone: the lock is held until the window shows, the child ends or the
    // search times out.
    child->find_window();
    return child;
}

// The timeout counts from the return of start_window_program, so the time spent waiting for the
// window comes on top of it.
ProcessResult run_window_program(const std::wstring& exe, const std::wstring& args, const RunOptions& options) {
    return start_window_program(exe, args, options)->wait(options.timeout_ms);
}

ProgramDllOverrides::ProgramDllOverrides(std::wstring exe_name,
                                         const std::vector<std::pair<std::wstring, std::wstring>>& overrides)
    : key_(L"Software\\Wine\\AppDefaults\\" + exe_name + L"\\DllOverrides") {
    // RegSetKeyValueW creates the key when it is absent. The size is in bytes and includes the
    // closing null: an order of 7 characters gives 16.
    for (const auto& [dll, order] : overrides)
        RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), dll.c_str(), REG_SZ, order.c_str(),
                        static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
}

ProgramDllOverrides::~ProgramDllOverrides() {
    // Cuts the last part, DllOverrides, off the path, so the program's whole key goes, with
    // whatever else it holds.
    const std::wstring program = key_.substr(0, key_.rfind(L'\\'));
    RegDeleteTreeW(HKEY_CURRENT_USER, program.c_str());
}

// The process id separates test processes and the counter separates calls within one: in process
// 40, stem a and extension .exe give a-40-0.exe, then a-40-1.exe.
std::wstring unique_name(const std::wstring& stem, const std::wstring& extension) {
    static std::atomic<unsigned> counter{0};
    return stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + extension;
}

void send_key(WORD vk, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// No position is given, so the button acts wherever the pointer is; move it there first.
void send_mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

bool has_keyboard(HWND hwnd) {
    if (!hwnd || GetForegroundWindow() != hwnd) return false;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Asks the thread that owns the window, because GetFocus would tell only of the calling
    // thread's own windows.
    return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && info.hwndFocus &&
           (info.hwndFocus == hwnd || IsChild(hwnd, info.hwndFocus));
}

// Titles are cut at 1023 characters; an empty title and a failed call both give an empty string.
std::wstring window_text(HWND hwnd) {
    wchar_t buffer[1024];
    const int n = GetWindowTextW(hwnd, buffer, 1024);
    return std::wstring(buffer, n > 0 ? n : 0);
}

std::vector<std::pair<HWND, std::wstring>> process_windows(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<std::pair<HWND, std::wstring>> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            // EnumWindows takes a plain function, which cannot capture, so the search travels
            // through the parameter.
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid && IsWindowVisible(hwnd)) s->found.emplace_back(hwnd, window_text(hwnd));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Image::Pixel Image::at(int x, int y) const {
    // Four bytes a pixel, row by row: with a width of 10, the point (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92. Both coordinates must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::ostream& operator<<(std::ostream& out, const Image::Pixel& p) {
    // The casts print numbers; a std::uint8_t would come out as a character.
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

std::optional<Image> read_image(const std::wstring& path) {
    const auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels only receives the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    Image image{w, h, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4)};
    stbi_image_free(pixels);
    return image;
}

std::optional<Image> shown_pixels(HWND hwnd) {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) return std::nullopt;
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The source is the screen and not the window's own context, so anything lying over the client
    // area is copied too.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = bitmap ? SelectObject(memory, bitmap) : nullptr;
    // GdiFlush completes the batched drawing before the bitmap's memory is read directly.
    const bool copied = bitmap && BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) && GdiFlush();
    std::optional<Image> image;
    if (copied) {
        image = Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        const auto* bgra = static_cast<const std::uint8_t*>(bits);
        for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
            // The bitmap stores blue first, so bytes 10, 20, 30 become 30, 20, 10. Its fourth byte
            // is ignored.
            image->rgba[i] = bgra[i + 2];
            image->rgba[i + 1] = bgra[i + 1];
            image->rgba[i + 2] = bgra[i];
            image->rgba[i + 3] = 255;
        }
    }
    // A bitmap still selected into a context cannot be deleted, so the previous one goes back
    // first.
    if (previous) SelectObject(memory, previous);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

std::wstring inter_font(const std::wstring& file) { return from_unix_path("/usr/share/fonts/opentype/inter/") + file; }

// With no files the Fonts folder is still made, and stays empty.
FontsFolder::FontsFolder(const std::vector<std::pair<std::wstring, std::wstring>>& files) {
    make_dirs(fonts());
    for (const auto& [source, name] : files) copy_file(source, fonts() + L"\\" + name);
}

std::vector<std::pair<std::wstring, std::wstring>> inter_pair() {
    return {{inter_font(L"Inter-Regular.otf"), L"Inter-Regular.ttf"},
            {inter_font(L"Inter-SemiBold.otf"), L"Inter-SemiBold.ttf"}};
}

}  // namespace vornel::test
