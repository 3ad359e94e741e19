// The host's file service of a panel whose listing is already on disk, shared by the native
// benchmarks and the Win32 timing host: listing calls leave the ListingFile as it is, existence
// queries find every program.
#pragma once

#include "joblist.h"

namespace bench {

// Lines of the listing that the wildcard figures write before they run.
constexpr int kListingLines = 10000;

class ListedFileService : public HostFileService {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR, BSTR, LONG, BSTR, LONG*, LONG* count) override {
        *count = kListingLines;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR, BSTR, LONG, BSTR, LONG*,
                                                   LONG* count) override {
        *count = kListingLines;
        return S_OK;
    }
};

}  // namespace bench
