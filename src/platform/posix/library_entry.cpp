// The shared library's load and unload hooks, the native counterpart of DllMain.
#include "module/module_settings.h"

__attribute__((constructor)) static void OnLibraryLoad() {
    ModuleStartup();
}
__attribute__((destructor)) static void OnLibraryUnload() {
    ModuleShutdown();
}
