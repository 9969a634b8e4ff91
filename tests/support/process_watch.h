#pragma once
// Processes that outlive the call that started them: the application that
// the engine launches, the interpreter that deletes the uninstaller copy.
// Tests look for them by image path, watch a program's exit apart from the
// end of its output, and wait for files to change.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vornel::test {

// Sets a variable of this process, which every child inherits; the old state
// comes back when the object ends.
class ScopedEnvVar {
public:
    ScopedEnvVar(std::wstring name, const std::optional<std::wstring>& value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// Ids of the running processes whose image is that file (letter case ignored).
std::vector<DWORD> processes_running(const std::wstring& image);
// Ends every process running that image and waits until each one is gone.
void terminate_processes(const std::wstring& image);

// Polls `done` every 100 ms until it holds or `timeout_ms` has passed; gives
// its last answer.
bool wait_until(const std::function<bool()>& done, DWORD timeout_ms = 15000);

// Like run_process, but calls `at_exit` as soon as the program itself has
// ended, before the end of its output: a child that inherited its standard
// handles may keep the pipes open for a while after. The child inherits this
// process's environment and current folder.
ProcessResult run_process_watching_exit(const std::wstring& exe, const std::wstring& args,
                                        const std::function<void()>& at_exit, DWORD timeout_ms = 60000);

}  // namespace vornel::test
