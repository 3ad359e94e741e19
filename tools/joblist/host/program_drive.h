// The host file service of the tool: a folder on disk that stands for the panel's program drive,
// with HD-NC/ for the local drive and NET/<nc>/ for each named NC, the folders named as the
// library's addresses name them. The one place that knows this layout: whoever looks at the
// drive (the language server's completions and definitions) asks it here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/drive_index.h"
#include "joblist.h"
#include "support/messages.h"

namespace joblist_tool {

// Listing flag bit: write the size tail " - <bytes>" after each program path.
constexpr LONG kListSizeTail = 0x0200;

class ProgramDrive final : public HostFileService {
  public:
    ProgramDrive(std::string root, const Messages& messages)
        : index_(std::move(root)), messages_(messages) {}

    // The tool owns the service for the whole run; the library takes no references.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) override;
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved, LONG* count) override;

    // The drive is answered from listings made once per run; the language server starts a new
    // round for each version of a document it checks, so that a folder changed meanwhile is
    // listed again (each folder looked at once a round).
    void NewRound() { index_.NewRound(); }

    // The trees the drive holds: the local drive's first, then the NCs' in the order of their
    // names (case ignored).
    std::vector<DriveTree> Trees() { return index_.Trees(); }
    // The folder that the library's address of a program directory ("\MPF.DIR") on that tree
    // leads to; nothing when the drive lacks it.
    std::optional<std::string> FolderOf(const DriveTree& tree, const std::string& programDirectory);

  private:
    HRESULT Find(const char* operation, BSTR address, BSTR listingPath, LONG flags, BSTR name,
                 LONG* reserved, LONG* count);

    DriveIndex index_;
    const Messages& messages_;
};

}  // namespace joblist_tool
