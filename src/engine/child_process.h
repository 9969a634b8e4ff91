#pragma once
// A child process whose output the engine wants: started with standard input
// from the null device and both output streams through pipes, read to their
// end while it runs, then waited for without a time limit.

#include <windows.h>

#include <optional>
#include <string>

namespace vornel {

struct ChildRun {
    DWORD exit_code = 0;
    std::string out;  // bytes of standard output
    std::string err;  // bytes of standard error
};

// Starts `program` (a full path; nothing is searched) with `arguments`
// appended to its quoted path unchanged, in the engine's own current folder
// and environment. None when it cannot be started; *start_error then gets the
// Windows error code.
std::optional<ChildRun> run_and_wait(const std::wstring& program, const std::wstring& arguments, DWORD creation_flags,
                                     DWORD* start_error);

}  // namespace vornel
