// The program's entry point: reads the command line once, then runs one
// operation without a window ("--silent") or hands over to the window.

#include <windows.h>

#include <cstdlib>
#include <exception>

#include "common/console.h"
#include "common/system.h"
#include "engine/processes.h"
#include "main/command_line.h"
#include "main/silent.h"
#include "ui/gui.h"

namespace vornel {

void run_main() {
    const std::vector<std::wstring> args = split_command_line(GetCommandLineW());
    const std::string stem = program_stem(own_executable_path());
    CommandLine command = parse_command_line(args, stem);
    command.options.dir = choose_install_dir(command, stem, own_executable_path());

    if (command.silent) {
        int code = 1;
        try {
            code = run_silent(command.options, command.uninstall_mode);
        } catch (...) {
            write_line(Stream::Err, "erreur : Une erreur inattendue est survenue.");
        }
        ExitProcess(static_cast<UINT>(code));
    }

    const auto request = run_gui(std::move(command.options), command.uninstall_mode, std::move(command.capture_path),
                                 std::move(command.scene));
    if (request) schedule_self_delete(request->uninstaller, request->dir);
}

}  // namespace vornel

#if defined(__GLIBCXX__)
// libstdc++'s default terminate handler prints the uncaught exception's type
// through its name demangler, some 45 KB of code for a line that no user
// reads. Every run catches what is thrown at its edges (main routine, window,
// worker); an exception that still reaches terminate is a bug, and only ends
// the process.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // An installer usually runs from the Downloads folder, where any page can
    // drop a DLL: libraries come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    vornel::run_main();
    return 0;
}
