// Start-up and shutdown of the module, in the order the panel relies on.
#include "module/module_settings.h"

#include <new>

#include "channels/channel_table.h"
#include "common/text.h"
#include "ncvar/nc_variable_client.h"

// Fills the global settings from tav.ini, has the channel table loaded and creates the NC variable
// client; shutdown gives back the provider library and the client. Every profile read here goes
// through the function pointers in gProfileReader, so they are bound before the first key is read.
ModuleSettings gModuleSettings;
ProfileReader gProfileReader;

namespace {

constexpr const char* kSettingsFile = "tav.ini";
constexpr const char* kProviderLibraryPath = "..\\opdesk\\kelp32.dll";
constexpr int kLanguageCodeSize = 16;
constexpr int kLanguageFileNameSize = 64;

// Has to be set before ModuleStartup to have an effect. ModuleShutdown frees the result with
// delete, so an allocator must return an object made with new, or null.
ClientAllocator gClientAllocator = nullptr;

NcVariableClient* AllocateClient() {
    if (gClientAllocator != nullptr)
        return gClientAllocator();
    // The nothrow form turns a failed allocation into null instead of an exception leaving
    // start-up.
    return new (std::nothrow) NcVariableClient();
}

void BindProfileReader() {
    gProfileReader.ProviderLibrary = platform::OpenLibrary(kProviderLibraryPath);
    if (gProfileReader.ProviderLibrary != nullptr) {
        void* readString =
            platform::LibrarySymbol(gProfileReader.ProviderLibrary, "ALGetPrivateProfileString");
        void* readInt =
            platform::LibrarySymbol(gProfileReader.ProviderLibrary, "ALGetPrivateProfileInt");
        // Both functions come from one source: if either symbol is missing, the library is closed
        // again and the system pair is used for both.
        if (readString != nullptr && readInt != nullptr) {
            gProfileReader.ReadProfileString =
                reinterpret_cast<platform::ProfileStringFunction>(readString);
            gProfileReader.ReadProfileInt = reinterpret_cast<platform::ProfileIntFunction>(readInt);
            return;
        }
        platform::CloseLibrary(gProfileReader.ProviderLibrary);
        gProfileReader.ProviderLibrary = nullptr;
    }
    gProfileReader.ReadProfileString = platform::SystemProfileString();
    gProfileReader.ReadProfileInt = platform::SystemProfileInt();
}

}  // namespace

void SetClientAllocator(ClientAllocator allocator) {
    gClientAllocator = allocator;
}

int ModuleStartup() {
    // Start-up reads some thousand keys of three files: one look at each file is enough.
    platform::ProfileSnapshot snapshot;
    gModuleSettings = ModuleSettings{};
    BindProfileReader();

    // A missing key reads as 0 and so gives SkipExistenceCheck 1; any other value gives 0.
    UINT ignoreMissing =
        gProfileReader.ReadProfileInt("Program", "IgnoreMissingProgramAndChan", 0, kSettingsFile);
    gModuleSettings.SkipExistenceCheck = ignoreMissing == 0 ? 1 : 0;

    char machineName[kTempDirectoryReadSize] = {};
    gProfileReader.ReadProfileString("GLOBAL", "DornMachineName", "", machineName,
                                     sizeof machineName, kSettingsFile);
    gModuleSettings.MachineSwitchMode =
        text::EqualsIgnoreCase(machineName, "MachineSwitch") ? 1 : 0;

    // The read size of 125 leaves at most 124 characters. "\job_tmp.in" adds 11 and the path field
    // holds 127, so a directory of up to 116 characters still yields a listing path.
    gProfileReader.ReadProfileString("DIRECTORIES", "TempDir", "d:\\tmp",
                                     gModuleSettings.TempDirectory, kTempDirectoryReadSize,
                                     kSettingsFile);
    // A TempDir too long for "\job_tmp.in" leaves the path empty rather than cut: a cut path
    // would name another file. Wildcard lines then find no listing.
    if (!text::FormatBounded(gModuleSettings.ListingFilePath, kPathFieldSize, "%s\\job_tmp.in",
                             gModuleSettings.TempDirectory)) {
        gModuleSettings.ListingFilePath[0] = '\0';
    }
    gModuleSettings.ChannelTablePointer = nullptr;

    char languageCode[kLanguageCodeSize] = {};
    gProfileReader.ReadProfileString("Language", "Language", "gr", languageCode,
                                     sizeof languageCode, kSettingsFile);
    char languageFileName[kLanguageFileNameSize];
    // The code has at most 15 characters, so the name needs at most 24 and always fits; the
    // default "gr" gives "chan_gr.txt".
    text::FormatBounded(languageFileName, sizeof languageFileName, "chan_%s.txt", languageCode);

    LoadChannelTable("NetNames.ini", languageFileName, &gModuleSettings.ChannelTablePointer);

    // A null client does not fail start-up, which still returns 1.
    gModuleSettings.VariableClient = AllocateClient();
    return 1;
}

// Each pointer is set to null once released, so a repeated call releases nothing twice.
int ModuleShutdown() {
    if (gProfileReader.ProviderLibrary != nullptr) {
        platform::CloseLibrary(gProfileReader.ProviderLibrary);
        gProfileReader.ProviderLibrary = nullptr;
    }
    if (gModuleSettings.VariableClient != nullptr) {
        delete gModuleSettings.VariableClient;
        gModuleSettings.VariableClient = nullptr;
    }
    return 1;
}
