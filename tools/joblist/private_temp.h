// The private TempDir of one run: a folder of its own below the system's temporary folder, made so
// that no other process can have made it first, and removed with everything in it when the run
// ends. The library is given it through its own settings read: a copy of the panel's profile files
// in which tav.ini names the private folder as TempDir, so that the CommandFile and the ListingFile
// of two runs at once on one panel never meet.
#pragma once

#include <string>

namespace joblist_tool {

class PrivateTempDir {
  public:
    PrivateTempDir() = default;
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    ~PrivateTempDir();

    // Makes the folder below $TMPDIR (else /tmp; on Windows %TEMP%) and in it the profile copies of
    // the panel directory: tav.ini with TempDir set to the folder, NetNames.ini and the language
    // file as they are. False with the reason when it cannot.
    bool Create(const std::string& panelDirectory, const std::string& languageFileName,
                std::string& error);

    // The folder as the library writes it into its paths (natively the path itself).
    const std::string& TempDirectory() const { return folder_; }
    // The folder the library reads its profile files from.
    const std::string& ProfileFolder() const { return profileFolder_; }

  private:
    std::string folder_;
    std::string profileFolder_;
};

}  // namespace joblist_tool
