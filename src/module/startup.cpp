// Start-up and shutdown of the module, in the order the panel relies on.
#include "module/startup.h"

#include <new>

#include "channels/channel_loader.h"
#include "common/text.h"
#include "ncvar/nc_variable_client.h"
#include "platform/faults.h"
#include "profile/profile_files.h"
#include "settings/profile_memo.h"

namespace {

constexpr const char* kSettingsFile = kSettingsFileName;
constexpr const char* kProviderLibraryPath = "..\\opdesk\\kelp32.dll";

}  // namespace

StartupReadings gStartupReadings;

namespace {

NcVariableClient* AllocateClient() {
    if (platform::faults::Fails(platform::FaultOperation::ClientAllocation))
        return nullptr;
    return new (std::nothrow) NcVariableClient();
}

}  // namespace

int ModuleStartup() {
    // Start-up reads some thousand keys of three files: one look at each file is enough.
    profile::ProfileSnapshot snapshot;
    gModuleSettings = ModuleSettings{};
    BindProfileFunctions(kProviderLibraryPath);
    // The channel loader asks each NC's keys again for every channel on it: one call each.
    ProfileMemo memo;

    StartupReadings& read = gStartupReadings;
    read = StartupReadings{};
    read.ignoreMissingProgramAndChan =
        gProfileBinding.ReadProfileInt("Program", "IgnoreMissingProgramAndChan", 0, kSettingsFile);
    gModuleSettings.SkipExistenceCheck = read.ignoreMissingProgramAndChan == 0 ? 1 : 0;

    gProfileBinding.ReadProfileString("GLOBAL", "DornMachineName", "", read.machineName,
                                      sizeof read.machineName, kSettingsFile);
    gModuleSettings.MachineSwitchMode =
        text::EqualsIgnoreCase(read.machineName, "MachineSwitch") ? 1 : 0;

    gProfileBinding.ReadProfileString("DIRECTORIES", "TempDir", "d:\\tmp",
                                      gModuleSettings.TempDirectory, kTempDirectoryReadSize,
                                      kSettingsFile);
    // A TempDir too long for "\job_tmp.in" leaves the path empty rather than cut: a cut path
    // would name another file. Wildcard lines then find no listing.
    if (!FormListingFilePath(gModuleSettings.TempDirectory, gModuleSettings.ListingFilePath))
        gModuleSettings.ListingFilePath[0] = '\0';
    gModuleSettings.ChannelTablePointer = nullptr;

    gProfileBinding.ReadProfileString("Language", "Language", "gr", read.languageCode,
                                      sizeof read.languageCode, kSettingsFile);
    text::JoinBounded(read.languageFileName, "chan_", read.languageCode);
    text::AppendBounded(read.languageFileName, ".txt");

    LoadChannelTable(kNetworkNamesFileName, read.languageFileName,
                     &gModuleSettings.ChannelTablePointer);

    gModuleSettings.VariableClient = AllocateClient();
    return 1;
}

int ModuleShutdown() {
    UnbindProfileFunctions();
    if (gModuleSettings.VariableClient != nullptr) {
        delete gModuleSettings.VariableClient;
        gModuleSettings.VariableClient = nullptr;
    }
    return 1;
}
