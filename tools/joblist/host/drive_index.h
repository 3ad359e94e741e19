// What the program drive holds, as the file service answers it: each folder is listed once and
// kept by the upper-case form of its names, so that an existence check or a wildcard is a look-up
// in memory instead of questions to the file system, and the library's session and the recorded
// one share the listings of a run.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/file_kind.h"

namespace joblist_tool {

struct ProgramFile {
    std::string name;
    long long size;
};

// Where an address leads on the drive: the folder and the program path of that folder as the
// panel writes it ("\MPF.DIR", "\WKS.DIR\SHAFT.WPD").
struct DriveLocation {
    std::string folder;
    std::string programDirectory;
};

// A tree of the drive that holds program folders: the local drive's or one NC's.
struct DriveTree {
    std::string nc;      // the NC as its folder spells it; empty for the local drive
    std::string name;    // the tree below the drive as its folders spell it: "HD-NC", "NET/NC1"
    std::string folder;  // the folder on disk
};

class DriveIndex {
  public:
    explicit DriveIndex(std::string root) : root_(std::move(root)) {}

    // Null when the address is not of the forms RX://domain/HD-NC/... and
    // RX://domain/NET:<nc>/..., names a folder the drive lacks, or would leave the drive. Places
    // are kept for the round (a few thousand at most); the one returned stays valid until the
    // next Locate or NewRound.
    const DriveLocation* Locate(const std::string& address);

    // The trees the drive holds: the local drive's first, then the NCs' in the order of their
    // names (case ignored).
    std::vector<DriveTree> Trees();

    // How many regular files of the folder are named `name` without regard to case; the exact
    // spelling alone counts when the folder holds it.
    long CountExisting(const std::string& folder, const std::string& name);

    // Every regular file whose name matches the pattern, in the order of their upper-case names;
    // with `sizes` each one's size, asked of the file system once per file and round.
    std::vector<ProgramFile> MatchingPrograms(const std::string& folder, const std::string& pattern,
                                              bool sizes);

    // A new round: each folder is looked at once more before it answers again, and listed anew
    // when its change mark moved (or was too recent to tell). Without it the listings stand for
    // the whole run, as the drive does not change while the library runs.
    void NewRound();

  private:
    struct Entry {
        std::string name;
        EntryKind kind;
        long long size = 0;
        unsigned sizedInRound = 0;  // 0: not asked yet
    };
    // Names by their upper-case form, each form's spellings in the order of the listing.
    using Names = std::unordered_map<std::string, std::vector<Entry>>;
    struct Folder {
        Names names;
        bool listed = false;  // false: the folder could not be listed, the system is asked
        ChangeMark mark;
        bool markKnown = false;
        bool recent = false;  // changed so shortly before its listing that the mark cannot tell
        unsigned round = 0;
    };

    Folder& FolderAt(const std::string& path);
    void List(const std::string& path, Folder& folder);
    std::optional<DriveLocation> Place(const std::string& address);
    std::optional<std::string> TreeFolder(const std::string& marker);
    std::optional<std::string> FindSubfolder(const std::string& folder, const std::string& name);

    std::string root_;
    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<std::string, std::optional<DriveLocation>> locations_;
    unsigned round_ = 1;
};

// "*" matches any run of characters; letters match without regard to case, as on the panel.
bool MatchesPattern(const char* pattern, const char* name);

// "." and ".." in a folder name, also as the NC name of NET:<nc>, and separators in a pattern
// would reach outside the folder that the address names.
bool LeavesDrive(const std::string& addressPath, const std::string& pattern);

}  // namespace joblist_tool
