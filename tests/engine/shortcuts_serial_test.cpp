// Shortcuts in the user's own Start-menu programs folder and on the user's
// Desktop, which every test of the Wine account shares. The stand-in
// PowerShell of the prefix writes marker files in place of shortcuts.

#include <gtest/gtest.h>

#include <shlobj.h>

#include "support/test_support.h"

namespace vornel::test {
namespace {

std::wstring known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) return L"";
    std::wstring out = path;
    CoTaskMemFree(path);
    return out;
}

// Puts back what the user had under this name, or nothing.
class KeepFile {
public:
    explicit KeepFile(std::wstring path) : path_(std::move(path)), before_(read_file(path_)) {}
    ~KeepFile() {
        if (before_) write_file(path_, *before_);
        else DeleteFileW(path_.c_str());
    }
    KeepFile(const KeepFile&) = delete;
    KeepFile& operator=(const KeepFile&) = delete;

private:
    std::wstring path_;
    std::optional<std::string> before_;
};

TEST(UserShortcutFolders, InstallMakesBothAndWithoutDesktopDropsThatOne) {
    const std::wstring programs = known_folder(FOLDERID_Programs) + L"\\Vornel.lnk";
    const std::wstring desktop = known_folder(FOLDERID_Desktop) + L"\\Vornel.lnk";
    const KeepFile keep_programs(programs);
    const KeepFile keep_desktop(desktop);
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    const std::string d = narrow(dir);
    const std::string marker =
        d + "\\Vornel.exe\n" + d + "\n" + d + "\\Vornel.ico,0\nL'atelier pour créer ton metroidvania, sans code.\n";
    RunOptions options;
    options.env[L"VORNEL_FAKE_PS_ACT"] = L"1";
    const std::wstring args = L"--silent --no-registry --dir " + quote_arg(dir);

    ProcessResult run = run_process(installer_exe(), args, options);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(programs), marker);
    EXPECT_EQ(read_file(desktop), marker);

    run = run_process(installer_exe(), args + L" --no-desktop", options);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(programs), marker);
    EXPECT_FALSE(exists(desktop));
}

}  // namespace
}  // namespace vornel::test
