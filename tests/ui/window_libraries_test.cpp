// Libraries come from the system folder only: the executable imports nothing
// that Windows does not protect, and a window run takes no library planted
// beside the installer. A silent run loads none of the window's libraries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// The names of the DLLs in a PE file's start-up import table, lower-cased.
std::vector<std::string> start_up_imports(const std::string& pe) {
    const auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, pe.data() + at, 2); return v; };
    const auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, pe.data() + at, 4); return v; };
    const std::size_t nt = u32(0x3C);
    const std::size_t file_header = nt + 4;
    const std::size_t sections = u16(file_header + 2);
    const std::size_t optional_header = file_header + 20;
    const std::size_t section_table = optional_header + u16(file_header + 16);
    const std::uint32_t import_rva = u32(optional_header + 112 + 8);  // PE32+: data directory 1
    const auto to_offset = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t s = section_table + 40 * i;
            const std::uint32_t va = u32(s + 12), size = std::max(u32(s + 8), u32(s + 16)), raw = u32(s + 20);
            if (rva >= va && rva < va + size) return rva - va + raw;
        }
        throw std::runtime_error("address outside every section");
    };
    std::vector<std::string> names;
    for (std::size_t d = to_offset(import_rva);; d += 20) {
        const std::uint32_t name_rva = u32(d + 12);
        if (name_rva == 0) break;
        std::string name(pe.data() + to_offset(name_rva));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    return names;
}

// The libraries that only the window (or the shell notification of the
// registration step) needs, with those Wine's user32 and ole32 bring along.
const std::set<std::string> WINDOW_LIBRARIES = {
    "user32.dll", "gdi32.dll",  "win32u.dll",   "shell32.dll", "ole32.dll",   "combase.dll",  "shcore.dll",
    "imm32.dll",  "dwmapi.dll", "opengl32.dll", "uxtheme.dll", "comctl32.dll", "comdlg32.dll", "winex11.drv"};

std::string lower_file_name(const std::wstring& path) {
    std::string name = narrow(path.substr(path.find_last_of(L"\\/") + 1));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

struct DebuggedRun {
    DWORD exit_code = 0;
    std::vector<std::string> modules;  // file names of every DLL loaded, in order
};

// Runs a program as its debugger, which the system tells of every DLL the
// process loads, however it is loaded.
DebuggedRun run_watching_modules(const std::wstring& exe, const std::wstring& args) {
    std::wstring command = quote_arg(exe) + L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                        nullptr, &si, &pi))
        throw std::runtime_error("cannot start " + narrow(exe) + " under a debugger");
    DebuggedRun run;
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 60000)) throw std::runtime_error("no debug event for a minute");
        DWORD status = DBG_CONTINUE;
        bool done = false;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (HANDLE file = event.u.LoadDll.hFile) {
                    wchar_t path[MAX_PATH * 2];
                    const DWORD n = GetFinalPathNameByHandleW(file, path, MAX_PATH * 2, FILE_NAME_NORMALIZED);
                    run.modules.push_back(n > 0 && n < MAX_PATH * 2 ? lower_file_name(path) : "?");
                    CloseHandle(file);
                } else {
                    run.modules.push_back("?");
                }
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The loader's first breakpoint is ours to pass; anything else is the program's.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                run.exit_code = event.u.ExitProcess.dwExitCode;
                done = true;
                break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (done) break;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

// The window libraries among a run's modules, with every module named.
::testing::AssertionResult no_window_library(const DebuggedRun& run) {
    std::string all, found;
    for (const std::string& name : run.modules) {
        all += " " + name;
        if (WINDOW_LIBRARIES.contains(name)) found += " " + name;
    }
    if (run.modules.empty()) return ::testing::AssertionFailure() << "no module seen at all";
    if (!found.empty()) return ::testing::AssertionFailure() << "loaded:" << found << "; every module:" << all;
    return ::testing::AssertionSuccess();
}

TEST(Libraries, SilentRunsLoadNoWindowLibrary) {
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    const DebuggedRun install =
        run_watching_modules(installer_exe(), L"--silent --no-shortcuts --no-registry --dir " + quote_arg(dir));
    EXPECT_EQ(install.exit_code, 0u);
    EXPECT_TRUE(same_content(dir + L"\\Vornel.exe", standin_exe()));  // the run did install
    EXPECT_EQ(std::count(install.modules.begin(), install.modules.end(), "?"), 0);
    EXPECT_TRUE(no_window_library(install));

    const DebuggedRun uninstall = run_watching_modules(
        installer_exe(), L"--silent --uninstall --no-shortcuts --no-registry --dir " + quote_arg(dir));
    EXPECT_EQ(uninstall.exit_code, 0u);
    EXPECT_FALSE(exists(dir + L"\\Vornel.exe"));  // the run did uninstall
    EXPECT_TRUE(no_window_library(uninstall));

    // The watch sees them when they are loaded: a window run has them all.
    const std::wstring shot = temp / L"shot.png";
    const DebuggedRun window = run_watching_modules(installer_exe(), L"--shot " + quote_arg(shot) + L" --state done");
    EXPECT_EQ(window.exit_code, 0u);
    EXPECT_TRUE(exists(shot));
    for (const char* name : {"user32.dll", "gdi32.dll", "shcore.dll", "imm32.dll", "opengl32.dll"})
        EXPECT_NE(std::find(window.modules.begin(), window.modules.end(), name), window.modules.end()) << name;
}

TEST(Libraries, TheInstallerImportsOnlyKnownDlls) {
    // The system's known DLLs (Session Manager\KnownDLLs on Windows 10): the
    // loader takes them from the system folder whatever lies beside a program.
    const std::set<std::string> known = {
        "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",    "difxapi.dll",
        "gdi32.dll",    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",
        "msvcrt.dll",   "normaliz.dll", "nsi.dll",      "ole32.dll",    "oleaut32.dll", "psapi.dll",
        "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shcore.dll",   "shell32.dll",  "shlwapi.dll",
        "user32.dll",   "wldap32.dll",  "ws2_32.dll"};
    const auto pe = read_file(installer_exe());
    ASSERT_TRUE(pe);
    const std::vector<std::string> imports = start_up_imports(*pe);
    EXPECT_FALSE(imports.empty());
    for (const std::string& name : imports) EXPECT_TRUE(known.contains(name)) << name << " is imported at start-up";
    EXPECT_EQ(std::count(imports.begin(), imports.end(), "opengl32.dll"), 0);
    EXPECT_EQ(std::count(imports.begin(), imports.end(), "dwmapi.dll"), 0);
    // Known or not, a window library imported at start-up is loaded by every silent run.
    for (const std::string& name : imports) EXPECT_FALSE(WINDOW_LIBRARIES.contains(name)) << name;
}

TEST(Libraries, AWindowRunTakesNoLibraryFromTheInstallersFolder) {
    const std::vector<std::wstring> planted = {L"opengl32.dll", L"dwmapi.dll", L"xinput1_4.dll", L"xinput9_1_0.dll",
                                               L"uxtheme.dll"};
    TempDir folder;
    const std::wstring installer = unique_name(L"Vornel-Installateur", L".exe");
    const std::wstring control_exe = unique_name(L"plant_control", L".exe");
    copy_file(installer_exe(), folder / installer);
    copy_file(build_path(L"planted\\plant_control.exe"), folder / control_exe);
    for (const std::wstring& dll : planted) copy_file(build_path(L"planted\\" + dll), folder / dll);
    const auto markers = [&] {
        std::vector<std::wstring> found;
        for (const std::wstring& name : list_dir(folder.path()))
            if (name.ends_with(L".loaded")) found.push_back(name);
        return found;
    };
    // Wine takes its own DLLs first unless told to search like Windows.
    std::vector<std::pair<std::wstring, std::wstring>> native_first;
    for (const std::wstring& dll : planted) native_first.emplace_back(dll.substr(0, dll.size() - 4), L"native,builtin");
    ProgramDllOverrides for_installer(installer, native_first), for_control(control_exe, native_first);

    // A program that does not protect itself does load them: the marks work.
    std::wstring names;
    for (const std::wstring& dll : planted) names += L" " + dll;
    const ProcessResult control = run_process(folder / control_exe, names);
    EXPECT_EQ(control.exit_code, planted.size());
    EXPECT_EQ(markers().size(), planted.size());
    for (const std::wstring& marker : markers()) DeleteFileW((folder / marker).c_str());

    const std::wstring shot = folder / L"shot.png";
    const ProcessResult run =
        run_window_program(folder / installer, L"--shot " + quote_arg(shot) + L" --state done");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(exists(shot));
    EXPECT_EQ(markers(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace vornel::test
