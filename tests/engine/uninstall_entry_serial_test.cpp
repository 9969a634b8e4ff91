// The uninstall entry written and read in this process, against Wine's real
// registry and real folders.

#include "engine/uninstall_entry.h"

#include <gtest/gtest.h>

#include "common/product.h"
#include "engine/payload.h"
#include "engine/registry.h"
#include "engine/test_seams.h"
#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// The order matters to the refusal test: the four names ahead of DisplayIcon are the ones it
// expects to find written when that value is refused.
const std::vector<std::wstring> ELEVEN = {
    L"DisplayName",     L"DisplayVersion",       L"Publisher", L"Comments", L"DisplayIcon",  L"InstallLocation",
    L"UninstallString", L"QuietUninstallString", L"NoModify",  L"NoRepair", L"EstimatedSize"};

// The count returned by GetModuleFileNameW leaves out the terminator, so it serves directly as the
// string length; a failed call returns 0 and gives an empty string.
std::wstring own_path() {
    wchar_t buffer[MAX_PATH];
    return std::wstring(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH));
}

// Vectors compare position by position, so an expected list goes through here before it is held
// against value_names(). The argument is a copy, which leaves ELEVEN as declared.
std::vector<std::wstring> sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class UninstallEntryTest : public ::testing::Test {
protected:
    // Declared ahead of the temporary folder, so it is built first and destroyed last, around each
    // test's whole body.
    ProductKeysCleared keys;
    TempDir temp;
};

TEST_F(UninstallEntryTest, WritesTheElevenValues) {
    const std::wstring f = temp / L"Mes jeux\\Vornel";  // no trailing backslash
    ASSERT_TRUE(register_uninstall_entry(f));
    // The code under test runs inside this test program, so the size the entry is expected to
    // report comes from this executable.
    const auto expected = expected_uninstall_entry(f, file_size(own_path()));
    for (const auto& [name, value] : expected) EXPECT_EQ(read_raw(UNINSTALL_KEY, name), value) << narrow(name);
    // The loop above would miss a surplus value; comparing the full set of names catches it.
    EXPECT_EQ(value_names(UNINSTALL_KEY), sorted(ELEVEN));
}

TEST_F(UninstallEntryTest, OverwritesTheElevenAndLeavesOtherValues) {
    // The old version and location differ from what registration writes, so a value left alone
    // would show. HelpLink is outside the eleven and must survive, which rules out deleting and
    // recreating the key.
    write_sz(UNINSTALL_KEY, L"DisplayVersion", L"0.0.9");
    write_sz(UNINSTALL_KEY, L"InstallLocation", L"C:\\Ailleurs");
    write_sz(UNINSTALL_KEY, L"HelpLink", L"https://example.invalid/");
    ASSERT_TRUE(register_uninstall_entry(temp.path()));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"DisplayVersion"), sz(L"0.1.0"));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(temp.path()));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"HelpLink"), sz(L"https://example.invalid/"));
}

TEST_F(UninstallEntryTest, StoresAnUnpairedSurrogateAsReplacementCharacter) {
    // \xD800 is a high surrogate, and the "x" after it is no low surrogate, so the name is not
    // valid UTF-16. One U+FFFD replaces that one unit and the letters around it stay.
    const std::wstring f = temp / L"Jeu\xD800" L"x";
    const std::wstring shown = temp / L"Jeu\uFFFD" L"x";
    ASSERT_TRUE(register_uninstall_entry(f));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"InstallLocation"), sz(shown));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"DisplayIcon"), sz(shown + L"\\Vornel.ico"));
    // The file name itself contains a space, so the quotes are needed whatever the folder is. In
    // the quiet command the switches come after the closing quote.
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"UninstallString"), sz(L"\"" + shown + L"\\D\u00e9sinstaller Vornel.exe\""));
    EXPECT_EQ(read_raw(UNINSTALL_KEY, L"QuietUninstallString"),
              sz(L"\"" + shown + L"\\D\u00e9sinstaller Vornel.exe\" --uninstall --silent"));
}

TEST_F(UninstallEntryTest, ARefusedValueLeavesTheEarlierOnesOnly) {
    // Wine's registry refuses no single value of this list for real.
    const auto refusal = ScopedRegistryRefusal::of_value(UNINSTALL_KEY, L"DisplayIcon", ERROR_ACCESS_DENIED);
    const Status status = register_uninstall_entry(temp.path());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, os_error_text(ERROR_ACCESS_DENIED));
    // Values are written one by one and nothing is rolled back: DisplayIcon comes fifth, so its
    // refusal leaves the first four and stops the rest. Reordering the writes changes this list.
    EXPECT_EQ(value_names(UNINSTALL_KEY), sorted({L"DisplayName", L"DisplayVersion", L"Publisher", L"Comments"}));
}

TEST_F(UninstallEntryTest, AKeyThatCannotBeCreatedIsReportedWithTheSystemText) {
    // Windows refuses a permanent key under a volatile parent, which gives a genuine creation
    // failure. When the helper is not ready the test is skipped, so other programs' entries are
    // not disturbed.
    VolatileUninstallParent parent;
    if (!parent.ready()) GTEST_SKIP() << "the per-user Uninstall key holds other entries or values";
    const Status status = register_uninstall_entry(temp.path());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, os_error_text(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
}

TEST_F(UninstallEntryTest, ReadsTheInstalledVersion) {
    // No entry at all gives nullopt, not an empty version.
    EXPECT_EQ(read_installed_version(), std::nullopt);
    ASSERT_TRUE(register_uninstall_entry(temp.path()));
    EXPECT_EQ(read_installed_version(), L"0.1.0");
    // A number under the right name counts as no version, because only text is accepted.
    write_raw(UNINSTALL_KEY, L"DisplayVersion", dword_value(1));
    EXPECT_EQ(read_installed_version(), std::nullopt);
    // Empty text is still text: it comes back as an empty string, so callers must tell it apart
    // from nullopt.
    write_sz(UNINSTALL_KEY, L"DisplayVersion", L"");
    EXPECT_EQ(read_installed_version(), L"");
}

// LOCALAPPDATA points into the test's folder, so the default install folder
// is <temp>\local\Programs\Vornel.
class FindExistingInstallTest : public UninstallEntryTest {
protected:
    void SetUp() override {
        // The old value has to be read before the next line replaces it.
        saved_ = get(L"LOCALAPPDATA");
        SetEnvironmentVariableW(L"LOCALAPPDATA", (temp / L"local").c_str());
    }
    // Passing nullptr deletes the variable, which restores the state of an environment that never
    // had it.
    void TearDown() override { SetEnvironmentVariableW(L"LOCALAPPDATA", saved_ ? saved_->c_str() : nullptr); }

    static std::optional<std::wstring> get(const wchar_t* name) {
        wchar_t buffer[32768];
        // GetEnvironmentVariableW returns 0 both for a missing variable and for an empty one. Only
        // the last error separates them, so it is reset first to keep an older code from being
        // misread.
        SetLastError(0);
        const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
        if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring(buffer, n);
    }

    std::optional<std::wstring> saved_;
};

enum class Holds { Nothing, ExeFile, ExeFolder };

// The folder is created even for Nothing, so those cases test a folder lacking Vornel.exe, not a
// missing folder.
void prepare(const std::wstring& dir, Holds holds) {
    make_dirs(dir);
    if (holds == Holds::ExeFile) write_file(dir + L"\\Vornel.exe", "MZ");
    if (holds == Holds::ExeFolder) make_dirs(dir + L"\\Vornel.exe");
}

TEST_F(FindExistingInstallTest, PrefersTheRegisteredFolderThenTheDefaultOne) {
    enum class Entry { Missing, Registered, NotAText };
    struct Case {
        const char* what;
        Entry entry;
        Holds registered;
        Holds fallback;
        enum { None, Registered, Default } expected;
    };
    const Case cases[] = {
        {"registered folder wins over the default one", Entry::Registered, Holds::ExeFile, Holds::ExeFile,
         Case::Registered},
        {"registered folder alone", Entry::Registered, Holds::ExeFile, Holds::Nothing, Case::Registered},
        {"registered folder without Vornel.exe", Entry::Registered, Holds::Nothing, Holds::ExeFile, Case::Default},
        {"a folder named Vornel.exe is no installation", Entry::Registered, Holds::ExeFolder, Holds::Nothing,
         Case::None},
        {"default folder with a folder named Vornel.exe", Entry::Registered, Holds::Nothing, Holds::ExeFolder,
         Case::None},
        {"no entry, default folder installed", Entry::Missing, Holds::Nothing, Holds::ExeFile, Case::Default},
        {"no entry, nothing installed", Entry::Missing, Holds::Nothing, Holds::Nothing, Case::None},
        {"location stored as a number", Entry::NotAText, Holds::ExeFile, Holds::ExeFile, Case::Default},
    };
    // Numbers the registered folders, registered0 to registered7, so no case sees files of an
    // earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring registered = temp / (L"registered" + std::to_wstring(n++));
        const std::wstring fallback = temp / L"local\\Programs\\Vornel";
        // The default folder has the same path in each case, so its files and the registry entry
        // must be wiped before the next case is set up.
        remove_tree(temp / L"local");
        delete_tree(UNINSTALL_KEY);
        prepare(registered, c.registered);
        prepare(fallback, c.fallback);
        if (c.entry == Entry::Registered) write_sz(UNINSTALL_KEY, L"InstallLocation", registered);
        if (c.entry == Entry::NotAText) write_raw(UNINSTALL_KEY, L"InstallLocation", dword_value(1));
        // For the third case, registered2 exists but has no Vornel.exe, so the search must move on
        // to the default folder.
        const std::optional<std::wstring> expected = c.expected == Case::Registered ? std::optional(registered)
                                                     : c.expected == Case::Default  ? std::optional(fallback)
                                                                                    : std::nullopt;
        EXPECT_EQ(find_existing_install(), expected);
    }
}

TEST_F(FindExistingInstallTest, TakesTheRegisteredTextAsItStands) {
    // A final backslash and forward slashes are kept; the main routine
    // normalises the folder it chooses.
    const std::wstring registered = temp.path() + L"/jeu\\";
    // The same folder in its plain spelling; Windows accepts either separator, so the registered
    // text still leads to this file.
    prepare(temp / L"jeu", Holds::ExeFile);
    write_sz(UNINSTALL_KEY, L"InstallLocation", registered);
    EXPECT_EQ(find_existing_install(), registered);
}

}  // namespace
}  // namespace vornel::test
