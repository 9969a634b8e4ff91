// Stand-in for the Vornel application, embedded when the build is given no
// real one: a window titled "Vornel" with the version and the file it was
// opened with, so that an install, a shortcut or a double-clicked .vornel file
// can be seen to start the right program with the right argument.
//
// Test seam: when VORNEL_STANDIN_MARK names a file, the program writes there,
// before its window opens, two UTF-8 lines: its first argument (empty when
// there is none) and its current folder. Tests read it to see how it was started.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"VornelStandinWindow";
constexpr const wchar_t* WINDOW_TITLE = L"Vornel";
constexpr const wchar_t* VERSION_LINE = L"Vornel 0.1.0";
constexpr const wchar_t* NO_FILE_LINE = L"Aucun fichier ouvert";

// Unpaired surrogates become U+FFFD: WideCharToMultiByte does that unless
// asked to fail with WC_ERR_INVALID_CHARS.
std::string to_utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring first_argument() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) return {};
    std::wstring first = count > 1 ? args[1] : L"";
    LocalFree(args);
    return first;
}

std::wstring current_folder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);  // counts the terminating NUL
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

void write_start_mark(const std::wstring& argument) {
    wchar_t mark_path[32768];
    const DWORD length = GetEnvironmentVariableW(L"VORNEL_STANDIN_MARK", mark_path, 32768);
    if (length == 0 || length >= 32768) return;
    const std::string text = to_utf8(argument) + "\n" + to_utf8(current_folder()) + "\n";
    HANDLE file = CreateFileW(mark_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // only a test looks at it; the window matters more
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // WM_CLOSE, from the close button or another program, reaches
    // DefWindowProcW, which destroys the window.
    return DefWindowProcW(window, message, wparam, lparam);
}

// Two static lines: a path can hold '&', which SS_NOPREFIX keeps as it is,
// and a long one is shortened in its middle rather than cut off.
void add_lines(HWND window, HINSTANCE instance, const std::wstring& argument) {
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    const DWORD style = WS_CHILD | WS_VISIBLE | SS_NOPREFIX;
    HWND version = CreateWindowExW(0, L"STATIC", VERSION_LINE, style | SS_LEFT, 20, 20, 500, 24, window, nullptr,
                                   instance, nullptr);
    HWND file = CreateWindowExW(0, L"STATIC", argument.empty() ? NO_FILE_LINE : argument.c_str(),
                                style | SS_LEFT | SS_PATHELLIPSIS, 20, 52, 500, 24, window, nullptr, instance, nullptr);
    SendMessageW(version, WM_SETFONT, font, FALSE);
    SendMessageW(file, WM_SETFONT, font, FALSE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    const std::wstring argument = first_argument();
    write_start_mark(argument);

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = WINDOW_CLASS;
    if (RegisterClassExW(&window_class) == 0) return 1;

    HWND window = CreateWindowExW(0, WINDOW_CLASS, WINDOW_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  560, 140, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    add_lines(window, instance, argument);
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    BOOL got = FALSE;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}
