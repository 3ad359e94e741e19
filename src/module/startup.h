// Start-up and shutdown of the module: the settings read, the channel table loaded, the NC
// variable client made.
#pragma once

#include "settings/settings.h"

// Run by the library's load and unload notifications; both return 1.
int ModuleStartup();
int ModuleShutdown();

// Test seam for the allocation of the NC variable client: when set, it replaces the allocation
// and may return null to make it fail.
using ClientAllocator = NcVariableClient* (*)();
void SetClientAllocator(ClientAllocator allocator);
