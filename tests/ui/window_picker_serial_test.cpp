// The installer window with the keyboard alone, around the folder picker. The
// picker opens inside the frame of the Space press on "Changer…", takes the
// keyboard while Space is down and gets its release; once it is closed, the
// first Space on "Installer" starts the install. Keys go through SendInput,
// to whichever window has the keyboard, as a user's do: a key posted to the
// installer's window would reach it even while the picker runs. Runs alone:
// the keyboard focus belongs to every window of the display.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/process_watch.h"
#include "support/test_support.h"
#include "support/traced_installer.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// Far more than a frame, for a loaded machine.
constexpr DWORD KEYBOARD_TIMEOUT_MS = 10000;

// Each key change gets a frame of its own before the next one.
void tap(WORD vk) {
    send_key(vk, true);
    Sleep(50);
    send_key(vk, false);
    Sleep(100);
}

TEST(PickerKeyboard, TheFirstSpaceAfterThePickerClosesStartsTheInstall) {
    struct Case {
        const char* name;
        std::function<void(HWND picker)> close;
    };
    const Case cases[] = {
        {"Escape", [](HWND) { tap(VK_ESCAPE); }},
        // What its title bar's close button sends; there is no title bar
        // drawn without a window manager.
        {"the close button", [](HWND picker) { PostMessageW(picker, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        make_dirs(temp / L"Jeux");
        TracedInstaller installer(L"--no-shortcuts --no-registry --dir " + quote_arg(temp / L"Jeux\\Vornel"));
        ASSERT_TRUE(installer.window());
        SetCursorPos(0, 0);  // off the window: the focus shows alone
        SetForegroundWindow(installer.window());
        ASSERT_TRUE(wait_until([&] { return has_keyboard(installer.window()); }, KEYBOARD_TIMEOUT_MS));

        // The first Down brings the focus into the window, on the first
        // checkbox; "Changer…" is above it.
        tap(VK_DOWN);
        tap(VK_UP);
        send_key(VK_SPACE, true);
        const HWND picker = installer.picker();
        ASSERT_TRUE(picker) << "Space on \"Changer…\" opens no picker";
        ASSERT_TRUE(wait_until([&] { return has_keyboard(picker); }, KEYBOARD_TIMEOUT_MS)) << "the picker has no keyboard";
        send_key(VK_SPACE, false);  // to the picker
        Sleep(100);
        c.close(picker);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(picker); }, KEYBOARD_TIMEOUT_MS)) << "the picker stays";
        ASSERT_TRUE(wait_until([&] { return has_keyboard(installer.window()); }, KEYBOARD_TIMEOUT_MS))
            << "the installer does not get the keyboard back";

        // Down past the two checkboxes to "Installer", then one Space: a
        // Space the window needs twice is the fault.
        tap(VK_DOWN);
        tap(VK_DOWN);
        tap(VK_DOWN);
        tap(VK_SPACE);
        const std::optional<std::string> line = installer.next_line(KEYBOARD_TIMEOUT_MS);
        EXPECT_EQ(line, "écran : Working Install");
        if (line != "écran : Working Install") continue;
        EXPECT_EQ(installer.next_line(), "écran : Done Install (0 avertissements)");
        installer.post(WM_CLOSE);
        EXPECT_EQ(installer.wait_exit(), 0u);
    }
}

}  // namespace
}  // namespace vornel::test
