#pragma once
// What the tests share: real temporary folders, real child processes under
// Wine, and the paths of the programs the build made.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornel::test {

// A Linux path of the build as Wine's Z: drive shows it.
std::wstring from_unix_path(const std::string& unix_path);
std::wstring build_path(const std::wstring& relative);  // inside the build folder
std::wstring source_path(const std::wstring& relative);  // inside the source tree
std::wstring installer_exe();
std::wstring standin_exe();

// A fresh folder under the temporary folder, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const;

private:
    std::wstring path_;
};

void remove_tree(const std::wstring& path);
void write_file(const std::wstring& path, const std::string& bytes);
std::optional<std::string> read_file(const std::wstring& path);
bool exists(const std::wstring& path);
// True when both files can be read and hold the same bytes (a failure message
// gives only their sizes, never their bytes).
::testing::AssertionResult same_content(const std::wstring& a, const std::wstring& b);
bool is_dir(const std::wstring& path);
std::uint64_t file_size(const std::wstring& path);  // throws when it cannot be read
std::vector<std::wstring> list_dir(const std::wstring& path);  // names, sorted
void make_dirs(const std::wstring& path);
void copy_file(const std::wstring& from, const std::wstring& to);

struct ProcessResult {
    DWORD exit_code = 0;
    std::string out;  // bytes of standard output
    std::string err;  // bytes of standard error
};

struct RunOptions {
    std::optional<std::wstring> cwd;
    // Environment changes for the child: a value, or none to remove the variable.
    std::map<std::wstring, std::optional<std::wstring>> env;
    DWORD timeout_ms = 60000;
    // Called as soon as the program itself has ended, before the end of its
    // output: a child that inherited its standard handles may hold the pipes
    // open for a while after.
    std::function<void()> at_exit;
};

// The current environment with `changes` applied, as CreateProcessW takes it.
std::wstring environment_block(const std::map<std::wstring, std::optional<std::wstring>>& changes);

// A child started with standard input from NUL and both outputs into pipes
// whose reading ends are ours (the caller closes all four handles).
struct PipedChild {
    PROCESS_INFORMATION process;
    HANDLE out;
    HANDLE err;
};
// Starts `exe` with `args` (appended to the quoted program path); throws when
// it cannot be started.
PipedChild start_piped(const std::wstring& exe, const std::wstring& args, const RunOptions& options);
// Reads a pipe to its end.
void drain_pipe(HANDLE pipe, std::string* sink);

// Starts `exe` with `args`, reads both pipes to their end and waits for the
// exit code.
ProcessResult run_process(const std::wstring& exe, const std::wstring& args, const RunOptions& options = {});

// Quotes one argument by the C runtime's rules.
std::wstring quote_arg(const std::wstring& arg);

// The progress lines of a silent install with "--no-shortcuts --no-registry".
inline const std::string FILES_ONLY_INSTALL_LINES =
    "[  4 %] Préparation du dossier…\n"
    "[ 12 %] Décompression de Vornel…\n"
    "[ 35 %] Copie de Vornel…\n"
    "[ 60 %] Création du programme de désinstallation…\n"
    "[100 %] Terminé\n";

// The start of a silent run's arguments that installs the files alone; the
// folder follows.
inline const std::wstring FILES_ONLY_SILENT = L"--silent --no-shortcuts --no-registry --dir ";

// Whether a folder holds a whole installation and nothing else: the stand-in,
// the icon and the installer's copy, byte for byte.
::testing::AssertionResult whole_installation(const std::wstring& dir);

std::string narrow(const std::wstring& wide);  // lossy UTF-8
std::wstring widen(const std::string& utf8);

// The text FormatMessageW gives for a code here, trimmed, with " (os error N)".
std::string os_error_text(DWORD code);

}  // namespace vornel::test
