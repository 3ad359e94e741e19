// The library's load and unload work. The platform's entry (DllMain, or the shared library's
// constructor and destructor) calls them; the layer that owns start-up defines them, so that the
// entry needs nothing from above.
#pragma once

namespace platform {

void OnLibraryLoad();
void OnLibraryUnload();

}  // namespace platform
