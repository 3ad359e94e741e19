// DllMain: start-up on process attach, shutdown on detach.
#include <windows.h>

#include "module/module_settings.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            ModuleStartup();
            DisableThreadLibraryCalls(instance);
            return TRUE;
        case DLL_PROCESS_DETACH:
            ModuleShutdown();
            return TRUE;
        default:
            return TRUE;
    }
}
