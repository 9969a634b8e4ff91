/* Holds one hidden window for the whole test run, so that Wine's desktop
   process stays up. Left alone it ends some ten seconds after its last
   client, and a test that starts while it is going away waits about twenty
   seconds for it; tests that run one after another hit that window often. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command, int show) {
    (void)instance;
    (void)previous;
    (void)command;
    (void)show;
    if (!CreateWindowExW(0, L"STATIC", L"desktop keeper", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL))
        return 1;
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
