// The host file service of the tool: a folder on disk that stands for the panel's program drive,
// with HD-NC/ for the local drive and NET/<nc>/ for each named NC.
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
