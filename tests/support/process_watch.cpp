/*
 * Finds running processes by image path, ends them, polls for conditions and changes environment
 * variables for the length of a scope. A search takes a snapshot of the process list, opens each
 * entry it can and compares the full path; termination starts from the ids that search returns.
 * The answer describes one moment only, so callers that expect a change have to ask again, for
 * example through the polling function.
 */
#include "support/process_watch.h"

#include <tlhelp32.h>


namespace vornel::test {
namespace {

std::wstring upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring image_of(HANDLE process) {
    wchar_t buffer[32768];
    DWORD size = 32768;
    if (!QueryFullProcessImageNameW(process, 0, buffer, &size)) return {};
    return std::wstring(buffer, size);
}

std::optional<std::wstring> env_value(const std::wstring& name) {
    // With no buffer the call counts the terminating NUL, with one it doesn't: for `abc`, `n` is 4
    // and the string is then cut to 3. An empty variable gives 1, so it stays distinct from a
    // missing one.
    const DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), n));
    return value;
}

}  // namespace

// `name_` must stay declared before `old_`, which is read through it, and the old value is taken
// before the new one is set.
ScopedEnvVar::ScopedEnvVar(std::wstring name, const std::optional<std::wstring>& value)
    : name_(std::move(name)), old_(env_value(name_)) {
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
}

ScopedEnvVar::~ScopedEnvVar() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

std::vector<DWORD> processes_running(const std::wstring& image) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        // Processes that this user may not open are passed over.
        if (process == nullptr) continue;
        DWORD code = 0;
        // An ended process can still be opened while someone holds a handle to it, so its exit
        // code decides.
        const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
        if (alive && upper(image_of(process)) == upper(image)) ids.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return ids;
}

void terminate_processes(const std::wstring& image) {
    for (const DWORD id : processes_running(image)) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (process == nullptr) continue;
        TerminateProcess(process, 99);
        // TerminateProcess returns before the process is gone; the wait needs the SYNCHRONIZE
        // right and gives up after ten seconds.
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
}

bool wait_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (done()) return true;
        // Asked once more at the deadline, so a condition that has just come true still counts.
        if (GetTickCount64() >= end) return done();
        Sleep(100);
    }
}

ProcessResult run_process_watching_exit(const std::wstring& exe, const std::wstring& args,
                                        const std::function<void()>& at_exit, DWORD timeout_ms) {
    RunOptions options;
    options.at_exit = at_exit;
    options.timeout_ms = timeout_ms;
    return run_process(exe, args, options);
}

}  // namespace vornel::test
