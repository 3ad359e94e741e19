// The host file service of the tool: a folder on disk that stands for the panel's program drive,
// with HD-NC/ for the local drive and NET/<nc>/ for each named NC.
#pragma once

#include <string>

#include "diagnostics.h"
#include "drive_index.h"
#include "joblist.h"
#include "service_events.h"

namespace joblist_tool {

// Listing flag bit: write the size tail " - <bytes>" after each program path.
constexpr LONG kListSizeTail = 0x0200;

class ProgramDrive final : public HostFileService {
  public:
    // `events` is the host's pointer, read at each call: it may be installed after this.
    ProgramDrive(std::string root, const Diagnostics& diagnostics, ServiceEvents* const& events)
        : index_(std::move(root)), diagnostics_(diagnostics), events_(events) {}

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

  private:
    HRESULT Find(const char* operation, BSTR address, BSTR listingPath, LONG flags, BSTR name,
                 LONG* reserved, LONG* count);

    DriveIndex index_;
    const Diagnostics& diagnostics_;
    ServiceEvents* const& events_;
};

}  // namespace joblist_tool
