// The installer window driven like a user drives it, following the changes of
// screen that it writes out; everything else is seen in its effects (files,
// registry, processes, the window's life). Serial: the registry's product
// keys, the pointer and the screen are shared.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/product.h"
#include "support/process_watch.h"
#include "support/registry_support.h"
#include "support/test_support.h"
#include "support/traced_installer.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// The value's bytes are read as UTF-16 with the closing NUL dropped: "0.1.0" stored with its NUL
// is 12 bytes, and 12 / 2 - 1 gives 5 characters. The size test keeps that subtraction from
// wrapping round on an empty value. An absent value or another type gives nullopt, which compares
// unequal to any version.
std::optional<std::wstring> display_version() {
    const auto raw = read_raw(UNINSTALL_KEY, L"DisplayVersion");
    if (!raw || raw->type != REG_SZ || raw->bytes.size() < 2) return std::nullopt;
    return std::wstring(reinterpret_cast<const wchar_t*>(raw->bytes.data()), raw->bytes.size() / 2 - 1);
}

// A capture of the first screen the installer shows for these arguments.
std::optional<Image> capture(const TempDir& temp, const std::wstring& name, const std::wstring& args) {
    const std::wstring shot = temp / (name + L".png");
    // The line printed must name the very path that was asked for. A mismatch is only recorded, so
    // the callers still have to test the returned image before they use it.
    const ProcessResult run = run_window_program(installer_exe(), L"--shot " + quote_arg(shot) + L" " + args);
    EXPECT_EQ(run.out, "capture enregistrée : " + narrow(shot) + "\n") << run.err;
    const std::wstring artefacts = build_path(L"artefacts\\screens");
    make_dirs(artefacts);
    if (exists(shot)) copy_file(shot, artefacts + L"\\gui-" + name + L".png");
    return read_image(shot);
}

// TearDown runs before the members are destroyed, so a Vornel started from the install folder is
// ended while temp_ still exists; Windows refuses to delete the file of a running program.
class GuiRun : public ::testing::Test {
protected:
    void SetUp() override {
        SetCursorPos(0, 0);
        // Only the parent is made. The Vornel folder below it is left for the install to create,
        // and the picker test needs the parent as a folder to open in.
        make_dirs(temp_ / L"Jeux");
    }
    void TearDown() override { terminate_processes(dir_ + L"\\Vornel.exe"); }

    ProductKeysCleared keys_;
    TempDir temp_;
    // Built from temp_, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    std::wstring dir_ = temp_ / L"Jeux\\Vornel";
};

TEST_F(GuiRun, EnterInstallsLaunchClosesAndTheNextRunOffersToReinstallOrUninstall) {
    const std::wstring args = L"--no-shortcuts --dir " + quote_arg(dir_);
    {
        TracedInstaller installer(args);
        ASSERT_TRUE(installer.window());
        installer.press_enter();
        // Lines are compared in the order the screens change, so an extra screen between Working
        // and Done would fail the next comparison.
        EXPECT_EQ(installer.next_line(), "écran : Working Install");
        EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
        EXPECT_TRUE(same_content(dir_ + L"\\Vornel.exe", standin_exe()));
        EXPECT_TRUE(exists(dir_ + L"\\D\u00e9sinstaller Vornel.exe"));
        EXPECT_EQ(display_version(), L"0.1.0");

        EXPECT_EQ(installer.click_for_exit(PRIMARY_BUTTON), 0u) << "\"Lancer Vornel\" closes the window";
        // The installer's exit does not tell that the new process can be seen yet, hence the wait
        // rather than a single look.
        EXPECT_TRUE(wait_until([&] { return !processes_running(dir_ + L"\\Vornel.exe").empty(); }));
        // The uninstall further down has to remove this executable, which it could not do while
        // the program runs.
        terminate_processes(dir_ + L"\\Vornel.exe");
    }

    // Started again, it shows the already-installed screen as the
    // "reinstall" scene stages it, and not as the "update" one.
    const auto shown = capture(temp_, L"again", args);
    // Same arguments as the capture before it, so the folder shown is the same and only the staged
    // state can make the pixels differ.
    const auto reinstall = capture(temp_, L"reinstall", args + L" --state reinstall");
    const auto update = capture(temp_, L"update", args + L" --state update");
    ASSERT_TRUE(shown && reinstall && update);
    EXPECT_EQ(shown->rgba, reinstall->rgba);
    // Shows that the equality above means something: two screens that looked alike would satisfy
    // it whichever one was shown.
    EXPECT_NE(shown->rgba, update->rgba);

    TracedInstaller again(args);
    ASSERT_TRUE(again.window());
    EXPECT_EQ(again.click_for_line(GHOST_BUTTON), "écran : ConfirmUninstall");  // "Désinstaller"
    // "Désinstaller" on the confirmation
    EXPECT_EQ(again.click_for_line(PRIMARY_BUTTON), "écran : Working Uninstall");
    EXPECT_EQ(again.next_line(), "écran : Done Uninstall (0 avertissements)");
    EXPECT_FALSE(exists(dir_ + L"\\Vornel.exe"));
    EXPECT_FALSE(exists(dir_ + L"\\D\u00e9sinstaller Vornel.exe"));
    EXPECT_FALSE(key_exists(UNINSTALL_KEY));
    again.press_enter();  // "Fermer"
    EXPECT_EQ(again.wait_exit(), 0u);
}

TEST_F(GuiRun, AFailureShowsTheEnginesMessageAndRetryWorksOnceTheAppIsClosed) {
    // Installed without registry keys, the same version is then handled as an update, where the
    // test above, with its keys written, gets the reinstall screen.
    const ProcessResult silent =
        run_process(installer_exe(), L"--silent --no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_EQ(silent.exit_code, 0u) << silent.err;
    auto app = std::make_unique<ChildProcess>(dir_ + L"\\Vornel.exe", L"");
    // Once its window is found the application is surely running, so the update below meets an
    // executable in use.
    ASSERT_TRUE(app->find_window(L"Vornel"));

    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());
    installer.press_enter();  // "Mettre à jour"
    EXPECT_EQ(installer.next_line(), "écran : Working Update");
    EXPECT_EQ(installer.next_line(), "écran : Failed Update : Vornel est encore ouvert. Ferme-le, puis réessaie.");

    app.reset();  // the application is closed
    installer.press_enter();  // "Réessayer"
    // The retry repeats the update in the same window; the failure has not turned it into a fresh
    // install.
    EXPECT_EQ(installer.next_line(), "écran : Working Update");
    EXPECT_EQ(installer.next_line(), "écran : Done Update (0 avertissements)");
    installer.post(WM_CLOSE);
    EXPECT_EQ(installer.wait_exit(), 0u);
}

TEST_F(GuiRun, TheCloseButtonDoesNothingWhileWorking) {
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());
    installer.press_enter();
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    // SC_CLOSE is the command that the title bar's close button sends. It is posted as soon as the
    // Working line is read, and the next line must still be Done.
    installer.post(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    EXPECT_TRUE(installer.running());
    // Checked besides the process, which could outlive its window.
    EXPECT_TRUE(IsWindow(installer.window()));

    installer.post(WM_SYSCOMMAND, SC_CLOSE);  // on any other screen it closes at once
    EXPECT_EQ(installer.wait_exit(), 0u);
}

TEST_F(GuiRun, ALaunchThatFailsShowsTheInstallFailureAndRetryInstallsAgain) {
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());
    installer.press_enter();
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");

    // Removed behind the installer's back, so that the launch fails with ERROR_FILE_NOT_FOUND, the
    // code whose text is expected below.
    ASSERT_TRUE(DeleteFileW((dir_ + L"\\Vornel.exe").c_str()));
    EXPECT_EQ(installer.click_for_line(PRIMARY_BUTTON),  // "Lancer Vornel"
              "écran : Failed Install : Impossible de lancer Vornel (" + os_error_text(ERROR_FILE_NOT_FOUND) + ").");
    EXPECT_TRUE(installer.running());

    installer.press_enter();  // "Réessayer"
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    // The retry ran the whole install again, not just the launch, since the deleted file is back.
    EXPECT_TRUE(same_content(dir_ + L"\\Vornel.exe", standin_exe()));
    installer.post(WM_CLOSE);
    EXPECT_EQ(installer.wait_exit(), 0u);
}

// The picker's box for a name, where a user types the folder to choose.
HWND name_box(HWND picker) {
    struct Search {
        HWND found = nullptr;
        std::wstring seen;
    } search;
    // Visits children at every depth and returns only when done, so a pointer to the local struct
    // is good for the callback, which can capture nothing itself.
    EnumChildWindows(
        picker,
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            s->seen += std::wstring(cls) + L"#" + std::to_wstring(GetDlgCtrlID(hwnd)) + L" ";
            // Takes the first visible Edit. The walk goes on after it, and the class and id of
            // each child go into the failure message.
            if (!s->found && std::wstring(cls) == L"Edit" && IsWindowVisible(hwnd)) s->found = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.found) << "no name box among " << narrow(search.seen);
    return search.found;
}

void press_picker_button(HWND picker, int id) {
    // Has the form of a real button's notice: id and BN_CLICKED in wParam, the button's handle in
    // lParam. Posting returns at once, so callers wait for the picker to disappear.
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, id)));
}

TEST_F(GuiRun, ChangerOpensThePickerInTheParentFolderAndTheChoiceGetsTheProductFolder) {
    make_dirs(temp_ / L"Jeux\\Choisi");
    TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(dir_));
    ASSERT_TRUE(installer.window());

    // Cancelled: nothing changes.
    HWND picker = nullptr;
    installer.click(CHANGE_BUTTON, [&] { return (picker = installer.picker()) != nullptr; });
    ASSERT_TRUE(picker) << "no window titled \"Où installer Vornel ?\"";
    press_picker_button(picker, IDCANCEL);
    // The old picker must be gone before the next click, or the search could find it again.
    ASSERT_TRUE(wait_until([&] { return !IsWindow(picker); }, 10000));

    // A name typed in the picker is taken in the folder it opened in, the
    // parent of the install folder; the chosen folder gets a Vornel folder.
    installer.click(CHANGE_BUTTON, [&] { return (picker = installer.picker()) != nullptr; });
    ASSERT_TRUE(picker);
    const HWND box = name_box(picker);
    ASSERT_TRUE(box);
    // Sent rather than posted, so the text is in the box before OK is pressed.
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Choisi"));
    press_picker_button(picker, IDOK);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(picker); }, 10000));

    installer.press_enter();
    EXPECT_EQ(installer.next_line(), "écran : Working Install");
    EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
    // "Choisi" was typed without a path, so this location proves both the folder the picker opened
    // in and the Vornel folder added to the choice.
    EXPECT_TRUE(exists(temp_ / L"Jeux\\Choisi\\Vornel\\Vornel.exe"));
    EXPECT_FALSE(exists(dir_));
    installer.post(WM_CLOSE);
    EXPECT_EQ(installer.wait_exit(), 0u);
}

}  // namespace
}  // namespace vornel::test
