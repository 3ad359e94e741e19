// The module's settings for one test: fresh ones with the TempDir in the test's folder, the
// tests on or off, and, when asked for, the ListingFile there too; the settings that were there
// before come back when it goes.
#pragma once

#include <string>

#include "common/text.h"
#include "settings/settings.h"

namespace testing_support {

enum class ListingFile { None, InTempDirectory };

class ScopedModuleSettings {
  public:
    ScopedModuleSettings(const std::string& tempDirectory, int skipExistenceCheck,
                         ListingFile listing = ListingFile::None)
        : saved_(gModuleSettings) {
        gModuleSettings = ModuleSettings{};
        gModuleSettings.SkipExistenceCheck = skipExistenceCheck;
        text::CopyBounded(gModuleSettings.TempDirectory, tempDirectory.c_str());
        if (listing == ListingFile::InTempDirectory)
            text::FormatBounded(gModuleSettings.ListingFilePath, kPathFieldSize, "%s\\job_tmp.in",
                                tempDirectory.c_str());
    }
    ~ScopedModuleSettings() { gModuleSettings = saved_; }
    ScopedModuleSettings(const ScopedModuleSettings&) = delete;
    ScopedModuleSettings& operator=(const ScopedModuleSettings&) = delete;

  private:
    ModuleSettings saved_;
};

}  // namespace testing_support
