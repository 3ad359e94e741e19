// Start-up and shutdown of the module: the settings read, the channel table loaded, the NC
// variable client made.
#pragma once

#include "settings/settings.h"

// The files start-up reads, by the bare names the profile functions take.
constexpr const char* kSettingsFileName = "tav.ini";
constexpr const char* kNetworkNamesFileName = "NetNames.ini";
constexpr int kLanguageCodeSize = 16;
constexpr int kLanguageFileNameSize = 64;

// The raw values behind start-up's settings, as it read them: a host's tools show them.
struct StartupReadings {
    UINT ignoreMissingProgramAndChan;
    char machineName[kMachineNameReadSize];
    char languageCode[kLanguageCodeSize];
    char languageFileName[kLanguageFileNameSize];  // "chan_<code>.txt"
};
extern StartupReadings gStartupReadings;

// Run by the library's load and unload notifications; both return 1.
// Start-up leaves gModuleSettings.VariableClient null when the client cannot be made (also when
// the fault seam fails its ClientAllocation).
int ModuleStartup();
int ModuleShutdown();
