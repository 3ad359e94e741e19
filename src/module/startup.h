// Start-up and shutdown of the module: the settings read, the channel table loaded, the NC
// variable client made.
#pragma once

#include "settings/settings.h"

// Run by the library's load and unload notifications; both return 1.
// Start-up leaves gModuleSettings.VariableClient null when the client cannot be made (also when
// the fault seam fails its ClientAllocation).
int ModuleStartup();
int ModuleShutdown();
