// The installed version the window starts with comes from the product's
// uninstall entry, in every mode, whatever the folder holds.

#include <gtest/gtest.h>

#include "common/product.h"
#include "support/test_support.h"
#include "ui/app_state.h"

namespace vornel::test {
namespace {

// Puts the product's uninstall entry back as it was after each test.
class UninstallEntry : public ::testing::Test {
protected:
    // Deleting the whole key tree first gives each test a start with no entry, so a version left
    // in the registry beforehand cannot satisfy an expectation. The return value is ignored
    // because the key being absent already is just as good.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, UNINSTALL_KEY); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, UNINSTALL_KEY); }
    // RegSetKeyValueW creates the key if it is missing, so this works straight after SetUp. The
    // size is in bytes and counts the terminator: "0.2.0" is (5 + 1) * 2 = 12.
    static void set_version(const std::wstring& text) {
        RegSetKeyValueW(HKEY_CURRENT_USER, UNINSTALL_KEY, L"DisplayVersion", REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static InstallerApp start(const std::wstring& dir, bool uninstall_mode, std::optional<std::string> scene) {
        InstallOptions options;
        options.dir = dir;
        // A capture path goes along exactly when a scene is given, so a null scene starts the app
        // outside capture mode.
        const std::optional<std::wstring> capture =
            scene ? std::optional<std::wstring>(L"C:\\shot.png") : std::nullopt;
        return build_installer_app(options, uninstall_mode, capture, scene, std::make_shared<ExitReport>());
    }
};

TEST_F(UninstallEntry, IsReadWhateverTheFolderHolds) {
    TempDir temp;
    set_version(L"0.2.0");
    const InstallerApp app = start(temp / L"empty", false, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<screen::Install>(app.screen));  // the folder decides the screen
    EXPECT_EQ(app.installed_version, "0.2.0");
    const InstallerApp uninstalling = start(temp / L"empty", true, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<screen::ConfirmUninstall>(uninstalling.screen));
    EXPECT_EQ(uninstalling.installed_version, "0.2.0");
}

TEST_F(UninstallEntry, ScenesReplaceTheRegisteredVersion) {
    TempDir temp;
    // Each registered version differs from the one its scene should show, so a match proves which
    // source won. "done" brings no version of its own and keeps the registered 0.0.1.
    set_version(L"0.1.0");
    EXPECT_EQ(start(temp.path(), false, "update").installed_version, "0.0.9");
    set_version(L"0.0.1");
    EXPECT_EQ(start(temp.path(), false, "reinstall").installed_version, "0.1.0");
    EXPECT_EQ(start(temp.path(), false, "done").installed_version, "0.0.1");
}

TEST_F(UninstallEntry, AnythingButATextLeavesNoVersion) {
    TempDir temp;
    EXPECT_FALSE(start(temp.path(), false, std::nullopt).installed_version.has_value());
    const DWORD number = 1;
    // Same value name, but stored as a number: the entry now exists, and its type alone must rule
    // it out.
    RegSetKeyValueW(HKEY_CURRENT_USER, UNINSTALL_KEY, L"DisplayVersion", REG_DWORD, &number, sizeof number);
    EXPECT_FALSE(start(temp.path(), false, std::nullopt).installed_version.has_value());
}

}  // namespace
}  // namespace vornel::test
