// The settings record and the binding of the profile functions.
#include "settings/settings.h"

#include "common/text.h"
#include "profile/profile_files.h"

// Owns the module-wide settings and the profile function pointers, builds the listing path, and
// chooses which library the pointers lead into. Both globals start zeroed, so BindProfileFunctions
// must run before anything reads through gProfileBinding.
ModuleSettings gModuleSettings;
ProfileBinding gProfileBinding;

bool FormListingFilePath(const char* tempDirectory, char* path) {
    // Joined aside so that a failure leaves path untouched. The suffix has 11 characters, so a
    // directory of 116 still fits the 127, while one of 117 does not.
    char built[kPathFieldSize];
    if (!text::JoinBounded(built, tempDirectory, "\\job_tmp.in"))
        return false;
    text::CopyBounded(path, kPathFieldSize, built);
    return true;
}

void BindProfileFunctions(const char* providerLibraryPath) {
    gProfileBinding.ProviderLibrary = platform::OpenLibrary(providerLibraryPath);
    if (gProfileBinding.ProviderLibrary != nullptr) {
        void* readString =
            platform::LibrarySymbol(gProfileBinding.ProviderLibrary, "ALGetPrivateProfileString");
        void* readInt =
            platform::LibrarySymbol(gProfileBinding.ProviderLibrary, "ALGetPrivateProfileInt");
        // Both or neither: if one symbol is missing the library is closed again, so strings and
        // numbers come from the same reader.
        if (readString != nullptr && readInt != nullptr) {
            gProfileBinding.ReadProfileString =
                reinterpret_cast<platform::ProfileStringFunction>(readString);
            gProfileBinding.ReadProfileInt =
                reinterpret_cast<platform::ProfileIntFunction>(readInt);
            return;
        }
        platform::CloseLibrary(gProfileBinding.ProviderLibrary);
        gProfileBinding.ProviderLibrary = nullptr;
    }
    gProfileBinding.ReadProfileString = profile::ProfileString();
    gProfileBinding.ReadProfileInt = profile::ProfileInt();
}

void UnbindProfileFunctions() {
    if (gProfileBinding.ProviderLibrary != nullptr) {
        platform::CloseLibrary(gProfileBinding.ProviderLibrary);
        // Nulling the handle makes a second call do nothing.
        gProfileBinding.ProviderLibrary = nullptr;
    }
}
