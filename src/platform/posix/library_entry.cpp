// The shared library's load and unload hooks, the native counterpart of DllMain.
#include "platform/library_hooks.h"

__attribute__((constructor)) static void OnLibraryLoad() {
    platform::OnLibraryLoad();
}
__attribute__((destructor)) static void OnLibraryUnload() {
    platform::OnLibraryUnload();
}
