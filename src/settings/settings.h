// The module-wide settings record and the profile functions that every subsystem reads through:
// written once by start-up and only read afterwards.
#pragma once

#include <cstdint>

#include "common/field_sizes.h"
#include "platform/platform.h"

struct ChannelTable;
class NcVariableClient;

struct ModuleSettings {
    int32_t SkipExistenceCheck;            // 1: write every command without tests
    int16_t MachineSwitchMode;             // 1: commands per target NC (" -NC="); else 0
    char TempDirectory[kPathFieldSize];    // at most 124 characters
    char ListingFilePath[kPathFieldSize];  // "<TempDirectory>\job_tmp.in"; empty when it would not
                                           // fit
    ChannelTable* ChannelTablePointer;     // null unless the channel menu loaded without error
    NcVariableClient* VariableClient;      // owned; null when creating it failed
};

// The profile functions that settings and the channel table are read with: the provider
// library's when it offers both, otherwise the core's reader (profile/profile_files.h).
struct ProfileBinding {
    platform::LibraryHandle ProviderLibrary;  // the provider library, or null
    platform::ProfileStringFunction ReadProfileString;
    platform::ProfileIntFunction ReadProfileInt;
};

extern ModuleSettings gModuleSettings;
extern ProfileBinding gProfileBinding;

// The one test of the mode: commands per target NC.
inline bool MachineSwitchOn() {
    return gModuleSettings.MachineSwitchMode != 0;
}

// "<tempDirectory>\job_tmp.in" into a field of kPathFieldSize; false (path untouched) when it
// would not fit.
bool FormListingFilePath(const char* tempDirectory, char* path);

// Loads the provider library named by the path and binds its two functions, or the core's reader.
void BindProfileFunctions(const char* providerLibraryPath);
// Unloads the provider library, if one is bound.
void UnbindProfileFunctions();
