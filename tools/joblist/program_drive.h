// The host file service of the tool: a folder on disk that stands for the panel's program drive,
// with HD-NC/ for the local drive and NET/<nc>/ for each named NC, the folders named as the
// library's addresses name them. The one place that knows this layout: whoever looks at the
// drive (the language server's completions and definitions) asks it here.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagnostics.h"
#include "joblist.h"
#include "service_events.h"

namespace joblist_tool {

// Listing flag bit: write the size tail " - <bytes>" after each program path.
constexpr LONG kListSizeTail = 0x0200;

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

class ProgramDrive final : public HostFileService {
  public:
    // `events` is the host's pointer, read at each call: it may be installed after this.
    ProgramDrive(std::string root, const Diagnostics& diagnostics, ServiceEvents* const& events)
        : root_(std::move(root)), diagnostics_(diagnostics), events_(events) {}

    // The tool owns the service for the whole run; the library takes no references.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) override;
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved, LONG* count) override;

    // Nothing when the address is not of the forms RX://domain/HD-NC/... and
    // RX://domain/NET:<nc>/..., names a folder the drive lacks, or would leave the drive.
    std::optional<DriveLocation> Locate(const std::string& address) const;

    // The trees the drive holds: the local drive's first, then the NCs' in the order of their
    // names (case ignored).
    std::vector<DriveTree> Trees() const;
    // The folder that the library's address of a program directory ("\MPF.DIR") on that tree
    // leads to; nothing when the drive lacks it.
    std::optional<std::string> FolderOf(const DriveTree& tree,
                                        const std::string& programDirectory) const;

  private:
    // The names of one folder by their upper-case form, read once per run: the drive does not
    // change while the library runs, so a name missed by its exact spelling costs one look-up
    // and a wildcard one pass over names in memory.
    using FolderIndex = std::unordered_map<std::string, std::vector<std::string>>;

    std::optional<std::string> TreeFolder(const std::string& marker) const;
    std::optional<std::string> FindSubfolder(const std::string& folder,
                                             const std::string& name) const;
    const FolderIndex& IndexOf(const std::string& folder) const;
    long CountExisting(const std::string& folder, const std::string& name) const;
    std::vector<ProgramFile> MatchingPrograms(const std::string& folder,
                                              const std::string& pattern) const;
    HRESULT Find(const char* operation, BSTR address, BSTR listingPath, LONG flags, BSTR name,
                 LONG* reserved, LONG* count);

    std::string root_;
    const Diagnostics& diagnostics_;
    ServiceEvents* const& events_;
    mutable std::unordered_map<std::string, FolderIndex> indexes_;
};

// "*" matches any run of characters; letters match without regard to case, as on the panel.
bool MatchesPattern(const char* pattern, const char* name);

}  // namespace joblist_tool
