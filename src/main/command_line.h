#pragma once
// Reading the command line and the program's own file name into the mode,
// the options record and the capture settings.

#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace vornel {

// The command line split into arguments by the rules of the Windows C
// runtime; the first element is the program name as the line gives it.
std::vector<std::wstring> split_command_line(std::wstring_view line);

// The running program's file name without its last extension, lower-cased;
// empty when the system gives no path.
std::string program_stem(const std::optional<std::wstring>& exe_path);

bool decide_uninstall_mode(const std::vector<std::wstring>& args, const std::string& stem);

// What the command line says, before the folder is chosen.
struct CommandLine {
    bool silent = false;
    bool uninstall_mode = false;
    std::optional<std::wstring> dir;  // the value of the first "--dir"
    InstallOptions options;           // every field but `dir`
    std::optional<std::wstring> capture_path;
    std::optional<std::string> scene;
};

CommandLine parse_command_line(const std::vector<std::wstring>& args, const std::string& stem);

// The four folder rules, first match wins, then the normalisation, then the
// folder made absolute. `exe_path` is the second query of the running
// program's path.
std::wstring choose_install_dir(const CommandLine& command, const std::string& stem,
                                const std::optional<std::wstring>& exe_path);

// '/' becomes '\' and every trailing '\' goes.
std::wstring normalize_install_dir(const std::wstring& dir);

}  // namespace vornel
