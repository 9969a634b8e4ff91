// Libraries come from the system folder only: the executable imports nothing
// that Windows does not protect, and a window run takes no library planted
// beside the installer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// The names of the DLLs in a PE file's start-up import table, lower-cased.
std::vector<std::string> start_up_imports(const std::string& pe) {
    // memcpy allows reads at offsets that are not aligned for the type.
    const auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, pe.data() + at, 2); return v; };
    const auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, pe.data() + at, 4); return v; };
    // The DOS header keeps the offset of the PE signature at 0x3C; the signature's 4 bytes come
    // before the file header.
    const std::size_t nt = u32(0x3C);
    const std::size_t file_header = nt + 4;
    const std::size_t sections = u16(file_header + 2);
    const std::size_t optional_header = file_header + 20;
    // The optional header's length is read from the file header, because the section table starts
    // right after it.
    const std::size_t section_table = optional_header + u16(file_header + 16);
    // Directory entries take 8 bytes each, so entry 1 is at 112 + 8 = 120. The 112 holds for
    // 64-bit images only; in PE32 the entries begin at 96.
    const std::uint32_t import_rva = u32(optional_header + 112 + 8);  // PE32+: data directory 1
    // Import data is addressed as loaded in memory, while `pe` holds the file as stored. With a
    // section at address 0x2000 stored at 0x600, address 0x2010 becomes offset 0x610.
    const auto to_offset = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t s = section_table + 40 * i;
            const std::uint32_t va = u32(s + 12), size = std::max(u32(s + 8), u32(s + 16)), raw = u32(s + 20);
            if (rva >= va && rva < va + size) return rva - va + raw;
        }
        throw std::runtime_error("address outside every section");
    };
    std::vector<std::string> names;
    // Import descriptors are 20 bytes long, with the address of the DLL's name at byte 12. The
    // table has no count: a descriptor with a zero name address ends it.
    for (std::size_t d = to_offset(import_rva);; d += 20) {
        const std::uint32_t name_rva = u32(d + 12);
        if (name_rva == 0) break;
        std::string name(pe.data() + to_offset(name_rva));
        // DLL names ignore case on Windows, but the set lookup and the counts in the test compare
        // exactly.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    return names;
}

// Reads the import table without running the program, so libraries loaded later by name don't show
// here; the window run below looks for those.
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
    // An empty list would let the loop below pass without checking a name.
    EXPECT_FALSE(imports.empty());
    for (const std::string& name : imports) EXPECT_TRUE(known.contains(name)) << name << " is imported at start-up";
    EXPECT_EQ(std::count(imports.begin(), imports.end(), "opengl32.dll"), 0);
    EXPECT_EQ(std::count(imports.begin(), imports.end(), "dwmapi.dll"), 0);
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
    // Lists the folder afresh at each call, so it serves both before and after the marks are
    // deleted.
    const auto markers = [&] {
        std::vector<std::wstring> found;
        for (const std::wstring& name : list_dir(folder.path()))
            if (name.ends_with(L".loaded")) found.push_back(name);
        return found;
    };
    // Wine takes its own DLLs first unless told to search like Windows.
    std::vector<std::pair<std::wstring, std::wstring>> native_first;
    // Overrides take the name without its ".dll", hence the 4 characters dropped: "opengl32.dll"
    // becomes "opengl32".
    for (const std::wstring& dll : planted) native_first.emplace_back(dll.substr(0, dll.size() - 4), L"native,builtin");
    ProgramDllOverrides for_installer(installer, native_first), for_control(control_exe, native_first);

    // A program that does not protect itself does load them: the marks work.
    std::wstring names;
    // Bare names, without a folder, leave the choice of copy to the system's search order.
    for (const std::wstring& dll : planted) names += L" " + dll;
    const ProcessResult control = run_process(folder / control_exe, names);
    // The control's exit code is the number of libraries it loaded, 5 here. A system copy would
    // count too, so the marks are what show that the planted ones were taken.
    EXPECT_EQ(control.exit_code, planted.size());
    EXPECT_EQ(markers().size(), planted.size());
    // The installer runs in the same folder, so marks left by the control would be blamed on it
    // below.
    for (const std::wstring& marker : markers()) DeleteFileW((folder / marker).c_str());

    const std::wstring shot = folder / L"shot.png";
    const ProcessResult run =
        run_window_program(folder / installer, L"--shot " + quote_arg(shot) + L" --state done");
    // These checks show that the run went through to a saved picture; a program that stopped early
    // would leave no marks either.
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(exists(shot));
    // Comparing whole lists rather than sizes makes a failure print the names of the marks found.
    EXPECT_EQ(markers(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace vornel::test
