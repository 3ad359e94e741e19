// Module-wide settings and profile reader, written once by start-up and only read afterwards.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct ChannelTable;
class NcVariableClient;

constexpr int kTempDirectoryReadSize = 125;  // size passed when "TempDir" is read
constexpr int kPathFieldSize = 128;          // room for 127 characters and the terminator

struct ModuleSettings {
    int32_t SkipExistenceCheck;            // 1: write every command without tests
    int16_t MachineSwitchMode;             // 1: commands per target NC (" -NC=")
    char TempDirectory[kPathFieldSize];    // at most 124 characters
    char ListingFilePath[kPathFieldSize];  // "<TempDirectory>\job_tmp.in"; empty when it would not
                                           // fit
    ChannelTable* ChannelTablePointer;     // null unless the channel menu loaded without error
    NcVariableClient* VariableClient;      // owned; null when creating it failed
};

struct ProfileReader {
    platform::LibraryHandle ProviderLibrary;  // the provider library, or null
    platform::ProfileStringFunction ReadProfileString;
    platform::ProfileIntFunction ReadProfileInt;
};

extern ModuleSettings gModuleSettings;
extern ProfileReader gProfileReader;

// Run by the library's load and unload notifications; both return 1.
int ModuleStartup();
int ModuleShutdown();

// Test seam for the allocation of the NC variable client: when set, it replaces the allocation
// and may return null to make it fail.
using ClientAllocator = NcVariableClient* (*)();
void SetClientAllocator(ClientAllocator allocator);
