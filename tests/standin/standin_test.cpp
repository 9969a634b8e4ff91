// The stand-in application: what an install, a shortcut or an opened .vornel
// file starts. It has to show its window with the file it was given, report
// how it was started through its mark file, and end cleanly when closed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace vornel::test {
namespace {

// The child inherits the variable; unset again when the case ends.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
        SetEnvironmentVariableW(name_, value.c_str());
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_, nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const wchar_t* name_;
};

// A started stand-in; a case that fails half-way does not leave it running.
class Started {
public:
    Started(const std::wstring& args, const std::wstring& cwd) {
        std::wstring command = quote_arg(standin_exe());
        if (!args.empty()) command += L" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        started_ = CreateProcessW(standin_exe().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  cwd.c_str(), &si, &pi_) != FALSE;
    }
    ~Started() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return pi_.dwProcessId; }
    HANDLE process() const { return pi_.hProcess; }

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

std::wstring window_text(HWND window) {
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    // WM_GETTEXT is marshalled between processes; GetWindowTextW would not ask
    // a control of another process for its text.
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
    return std::wstring(buffer, copied);
}

struct WindowSearch {
    DWORD process_id;
    HWND found = nullptr;
};

BOOL CALLBACK match_window(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process_id || !IsWindowVisible(window) || window_text(window) != L"Vornel") return TRUE;
    search->found = window;
    return FALSE;
}

// Its visible top-level window titled "Vornel", or null when it has none
// within the time or has ended.
HWND wait_for_window(const Started& app) {
    for (int i = 0; i < 300; ++i) {
        WindowSearch search{app.id()};
        EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        if (WaitForSingleObject(app.process(), 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

BOOL CALLBACK collect_text(HWND child, LPARAM data) {
    reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(window_text(child));
    return TRUE;
}

std::vector<std::wstring> child_texts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, collect_text, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(Standin, ShowsTheFileItWasOpenedWithAndEndsWhenClosed) {
    struct Case {
        const wchar_t* file_name;  // a file in the case's folder, or null: started without an argument
        const wchar_t* expected_line;  // the second line of the window, null: the file's path
    };
    const Case cases[] = {
        {L"Ch\u00e2teau & donjon.vornel", nullptr},  // spaces, '&' and an accent reach the window unchanged
        {nullptr, L"Aucun fichier ouvert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name ? narrow(c.file_name) : "no argument");
        TempDir temp;
        const std::wstring project_dir = temp / L"Mes projets";
        make_dirs(project_dir);
        const std::wstring file = c.file_name ? project_dir + L"\\" + c.file_name : L"";
        if (!file.empty()) write_file(file, "{}");
        const std::wstring mark = temp / L"mark.txt";
        const ScopedEnv env(L"VORNEL_STANDIN_MARK", mark);

        const Started app(file.empty() ? L"" : quote_arg(file), project_dir);
        ASSERT_TRUE(app.started());
        HWND window = wait_for_window(app);
        ASSERT_NE(window, nullptr) << "no window titled Vornel";

        EXPECT_EQ(read_file(mark), narrow(file) + "\n" + narrow(project_dir) + "\n");
        EXPECT_EQ(child_texts(window),
                  (std::vector<std::wstring>{L"Vornel 0.1.0", c.expected_line ? c.expected_line : file}));

        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(app.process(), 20000), WAIT_OBJECT_0) << "still running after WM_CLOSE";
        DWORD exit_code = 99;
        GetExitCodeProcess(app.process(), &exit_code);
        EXPECT_EQ(exit_code, 0u);
    }
}

}  // namespace
}  // namespace vornel::test
