#include "engine/child_process.h"

#include "common/handles.h"

namespace vornel {
namespace {

void drain(HANDLE pipe, std::string& sink) {
    char buffer[65536];
    DWORD got = 0;
    // Ends with ERROR_BROKEN_PIPE once every writer has closed its end.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
}

struct Drain {
    HANDLE pipe;
    std::string* sink;
};

DWORD WINAPI drain_thread(void* parameter) {
    const auto* job = static_cast<const Drain*>(parameter);
    drain(job->pipe, *job->sink);
    return 0;
}

}  // namespace

std::optional<ChildRun> run_and_wait(const std::wstring& program, const std::wstring& arguments, DWORD creation_flags,
                                     DWORD* start_error) {
    const auto fail = [start_error](DWORD code) -> std::optional<ChildRun> {
        if (start_error) *start_error = code;
        return std::nullopt;
    };

    // Only the child's ends are inheritable; our read ends must not leak into
    // it, or the pipes would never report their end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle out_read, out_write, err_read, err_write;
    if (!CreatePipe(out_read.out(), out_write.out(), &inherit, 0)) return fail(GetLastError());
    if (!CreatePipe(err_read.out(), err_write.out(), &inherit, 0)) return fail(GetLastError());
    if (!SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0))
        return fail(GetLastError());
    UniqueFile null_in(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr));
    if (!null_in.valid()) return fail(GetLastError());

    // Standard error is read on a thread of its own while this one reads
    // standard output: a child that fills one pipe while we wait on the other
    // would otherwise block for ever. The thread starts first so that a
    // failure to start it leaves no child behind.
    ChildRun run;
    Drain err_job{err_read.get(), &run.err};
    UniqueHandle err_thread(CreateThread(nullptr, 0, drain_thread, &err_job, 0, nullptr));
    if (!err_thread.valid()) return fail(GetLastError());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_in.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    std::wstring command_line = L"\"" + program + L"\"";
    if (!arguments.empty()) command_line += L" " + arguments;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, creation_flags,
                                        nullptr, nullptr, &startup, &info);
    const DWORD code = started ? ERROR_SUCCESS : GetLastError();
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    // From here on only the child holds the writing ends.
    out_write.reset();
    err_write.reset();
    null_in.reset();

    if (started) drain(out_read.get(), run.out);
    WaitForSingleObject(err_thread.get(), INFINITE);
    if (!started) return fail(code);

    WaitForSingleObject(process.get(), INFINITE);
    if (!GetExitCodeProcess(process.get(), &run.exit_code)) return fail(GetLastError());
    return run;
}

}  // namespace vornel
