/*
 * Gives the tests their scratch folders, file helpers and child processes with captured output. A
 * run goes from start_piped, which creates the pipes and the process, to run_process, which drains
 * both pipes on threads, waits for the exit and closes the handles it was given. Paths to the
 * built programs and sources start as Unix paths and are turned into Wine's drive form first. The
 * file helpers build on one another: remove_tree and whole_installation both rely on list_dir.
 * Setup failures mostly throw, while the comparisons return an assertion result that says what
 * differed.
 */
#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "common/text.h"
#include "engine/paths.h"

namespace vornel::test {

// Wine shows the Unix root as drive Z: by default, so "/home/a/b" becomes "Z:\home\a\b".
std::wstring from_unix_path(const std::string& unix_path) {
    std::wstring out = L"Z:" + to_wide(unix_path);
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

// Only the base folder is converted: `relative` must already use backslashes.
std::wstring build_path(const std::wstring& relative) {
    return from_unix_path(VORNEL_BUILD_DIR) + L"\\" + relative;
}
std::wstring source_path(const std::wstring& relative) {
    return from_unix_path(VORNEL_SOURCE_DIR) + L"\\" + relative;
}
std::wstring installer_exe() { return build_path(L"Vornel-Installateur.exe"); }
std::wstring standin_exe() { return build_path(L"Vornel-standin.exe"); }

std::string narrow(const std::wstring& wide) { return to_utf8_lossy(wide); }
std::wstring widen(const std::string& utf8) { return to_wide(utf8); }

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    static std::atomic<unsigned> counter{0};
    // Process id, counter and tick count make the name; the counter keeps threads of one process
    // apart. A name already taken is tried again with the next counter value, and any other error
    // throws, since it would otherwise loop for ever. GetTempPathW ends its result with a
    // backslash, so none is added.
    for (;;) {
        path_ = std::wstring(base) + L"vornel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64());
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
    }
}

TempDir::~TempDir() { remove_tree(path_); }

std::wstring TempDir::operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

void remove_tree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // DeleteFileW and RemoveDirectoryW both refuse a read-only entry.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
        return;
    }
    // Children go first because RemoveDirectoryW only takes an empty folder. list_dir has closed
    // its search handle by now, so that does not hold the folder open.
    for (const auto& name : list_dir(path)) remove_tree(path + L"\\" + name);
    RemoveDirectoryW(path.c_str());
}

void write_file(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + narrow(path));
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

std::optional<std::string> read_file(const std::wstring& path) {
    // Sharing everything lets a file be read while another process still has it open for writing.
    // No value means the open failed; an empty file gives an empty string.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

::testing::AssertionResult same_content(const std::wstring& a, const std::wstring& b) {
    const auto x = read_file(a), y = read_file(b);
    if (!x || !y) return ::testing::AssertionFailure() << "cannot read " << narrow(x ? b : a);
    if (*x == *y) return ::testing::AssertionSuccess();
    // Ends at the first differing byte, or at the shorter length when one file is the start of the
    // other: "ab" against "abc" gives 2.
    std::size_t at = 0;
    while (at < x->size() && at < y->size() && (*x)[at] == (*y)[at]) ++at;
    return ::testing::AssertionFailure() << narrow(a) << " (" << x->size() << " bytes) and " << narrow(b) << " ("
                                         << y->size() << " bytes) differ from byte " << at;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::uint64_t file_size(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) throw std::runtime_error("no size");
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
    // and low 0 give 4294967296.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool is_dir(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would make a missing
    // path look like a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> list_dir(const std::wstring& path) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    // A missing folder and an empty one both give an empty list.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

void make_dirs(const std::wstring& path) {
    // Starts past the drive prefix: "C:\a\b" creates "C:\a" at index 4, then "C:\a\b" at 6.
    // Folders that already exist just make their call fail, which is ignored.
    for (std::size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

void copy_file(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + narrow(from));
}

std::wstring quote_arg(const std::wstring& arg) {
    // An empty argument still needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there each is doubled and one more escapes
        // the quote, so \" becomes \\\". Elsewhere they are copied as they are.
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so that the last one does not escape the closing quote.
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring environment_block(const std::map<std::wstring, std::optional<std::wstring>>& changes) {
    std::map<std::wstring, std::wstring> vars;  // keyed upper-case, as Windows compares them
    std::map<std::wstring, std::wstring> spelled;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring entry = p;
        // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name
        // itself begins with '='.
        const auto eq = entry.find(L'=', 1);
        if (eq == std::wstring::npos) continue;
        std::wstring name = entry.substr(0, eq), key = name;
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
        vars[key] = entry.substr(eq + 1);
        spelled[key] = name;
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : changes) {
        std::wstring key = name;
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
        // No value removes the variable; an empty string keeps it as "NAME=".
        if (value) {
            vars[key] = *value;
            spelled[key] = name;
        } else {
            vars.erase(key);
        }
    }
    std::wstring out;
    for (const auto& [key, value] : vars) {
        out += spelled[key] + L"=" + value;
        out += L'\0';
    }
    // A second NUL after the last entry ends the block.
    out += L'\0';
    return out;
}

void drain_pipe(HANDLE pipe, std::string* sink) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink->append(buffer, got);
}

// The caller owns the process, thread and two read handles returned. `args` is appended unchanged,
// so it must already be quoted.
PipedChild start_piped(const std::wstring& exe, const std::wstring& args, const RunOptions& options) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    CreatePipe(&out_read, &out_write, &inherit, 0);
    CreatePipe(&err_read, &err_write, &inherit, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in;
    si.hStdOutput = out_write;
    si.hStdError = err_write;
    PROCESS_INFORMATION pi{};
    std::wstring command = quote_arg(exe);
    if (!args.empty()) command += L" " + args;
    std::wstring env;
    // Without changes the block stays empty and a null pointer is passed: the child then inherits
    // this process's environment.
    if (!options.env.empty()) env = environment_block(options.env);
    const auto start = [&] {
        return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env.empty() ? nullptr : env.data(),
                              options.cwd ? options.cwd->c_str() : nullptr, &si, &pi);
    };
    BOOL started = start();
    // Saved at once, before the later CloseHandle calls can replace it.
    DWORD start_error = GetLastError();
    // Wine now and then fails to bring a new process up when many start at
    // once (ERROR_INTERNAL_ERROR, before the program has run a single line):
    // that start is made again, once. Any other failure is the test's.
    if (!started && start_error == ERROR_INTERNAL_ERROR) {
        Sleep(200);
        started = start();
        start_error = GetLastError();
    }
    // While this process kept a write end open, drain_pipe would never see the end of the output.
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(null_in);
    if (!started) {
        CloseHandle(out_read);
        CloseHandle(err_read);
        throw std::runtime_error("cannot start " + narrow(exe) + ": " + std::to_string(start_error));
    }
    return {pi, out_read, err_read};
}

ProcessResult run_process(const std::wstring& exe, const std::wstring& args, const RunOptions& options) {
    const PipedChild child = start_piped(exe, args, options);
    const PROCESS_INFORMATION& pi = child.process;
    const HANDLE out_read = child.out, err_read = child.err;
    ProcessResult result;
    // One thread per pipe: reading them in turn could leave the child blocked on the other one
    // once it is full.
    std::thread out_thread(drain_pipe, out_read, &result.out);
    std::thread err_thread(drain_pipe, err_read, &result.err);
    if (WaitForSingleObject(pi.hProcess, options.timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        // Termination is asynchronous; the exit code is final only after this wait.
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    // Called before the joins, which may last longer: a grandchild that inherited the pipes keeps
    // them open.
    if (options.at_exit) options.at_exit();
    // `result` may be read only after both threads have stopped appending to it.
    out_thread.join();
    err_thread.join();
    GetExitCodeProcess(pi.hProcess, &result.exit_code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(out_read);
    CloseHandle(err_read);
    return result;
}

std::string os_error_text(DWORD code) {
    wchar_t buffer[2048];
    // No arguments are supplied, so inserts such as %1 must stay as text. An unknown code gives
    // length 0 and leaves only the "(os error N)" part.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                             2048, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && std::wstring(L" \t\r\n\f").find(text.back()) != std::wstring::npos) text.pop_back();
    return narrow(text) + " (os error " + std::to_string(code) + ")";
}

::testing::AssertionResult whole_installation(const std::wstring& dir) {
    // Must stay in list_dir's sorted order, since the vectors are compared element by element; an
    // extra or missing file fails too.
    const std::vector<std::wstring> installed = {L"D\u00e9sinstaller Vornel.exe", L"Vornel.exe", L"Vornel.ico"};
    if (list_dir(dir) != installed) return ::testing::AssertionFailure() << "the folder holds other files";
    for (const auto& [file, expected] : {std::pair{L"Vornel.exe", standin_exe()},
                                         std::pair{L"Vornel.ico", source_path(L"assets\\Vornel.ico")},
                                         std::pair{L"D\u00e9sinstaller Vornel.exe", installer_exe()}})
        if (auto same = same_content(dir + L"\\" + file, expected); !same) return same << " (" << narrow(file) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace vornel::test
