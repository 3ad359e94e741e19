// The private TempDir of one run: a folder of its own below the system's temporary folder, made so
// that no other process can have made it first, and removed with everything in it when the run
// ends. The library is given it through its own settings read: a copy of the panel's profile files
// in which tav.ini names the private folder as TempDir, so that the CommandFile and the ListingFile
// of two runs at once on one panel never meet.
#pragma once

#include <string>

namespace joblist_tool {

// A folder of this run's own: "joblist-XXXXXX" below $TMPDIR (else /tmp; on Windows TMPDIR, else
// the system's temporary folder), made so that no other process can have made it first, with a
// record of its owner (this process). It is removed with everything in it when this goes, and
// also when the run is ended by SIGINT, SIGTERM, SIGHUP or SIGPIPE (Ctrl-C or the console's
// closing on Windows); the folders of runs that died otherwise (SIGKILL, a crash, a power loss)
// are removed by the next run that makes one, once their process is gone. No link is followed.
class PrivateFolder {
  public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // False with the reason when it cannot be made.
    bool Create(std::string& error);
    // Its absolute path; empty before Create.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

class PrivateTempDir {
  public:
    PrivateTempDir() = default;
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // Makes the folder below $TMPDIR (else /tmp; on Windows %TEMP%) and in it the profile copies of
    // the panel directory: tav.ini with TempDir set to the folder, NetNames.ini and the language
    // file as they are. False with the reason when it cannot.
    bool Create(const std::string& panelDirectory, const std::string& languageFileName,
                std::string& error);

    // The folder as the library writes it into its paths (natively the path itself).
    const std::string& TempDirectory() const { return folder_.Path(); }
    // The folder the library reads its profile files from.
    const std::string& ProfileFolder() const { return profileFolder_; }

  private:
    PrivateFolder folder_;
    std::string profileFolder_;
};

}  // namespace joblist_tool
