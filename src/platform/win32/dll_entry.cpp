// DllMain: start-up on process attach, shutdown on detach.
#include <windows.h>

#include "platform/library_hooks.h"

// Runs the load and unload hooks under the loader lock, where waiting for another thread can
// deadlock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            platform::OnLibraryLoad();
            // Thread starts and exits need no work here, so their notifications are turned off.
            DisableThreadLibraryCalls(instance);
            return TRUE;
        case DLL_PROCESS_DETACH:
            platform::OnLibraryUnload();
            return TRUE;
        default:
            return TRUE;
    }
}
