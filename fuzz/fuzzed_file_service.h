// The host's file service of the session fuzz targets: existence answers from a bit pattern, and
// listings from the fuzz input; any call the library must not make is a finding.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "joblist.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "settings/settings.h"

namespace fuzzing {

// The buffer has one zero-filled char more than the BSTR's length, and the result is built from a
// C string, so it ends at the first NUL even if the BSTR holds more after it.
inline std::string Narrow(BSTR text) {
    FUZZ_CHECK(text != nullptr);
    std::vector<char> ansi(SysStringLen(text) + 1);
    FUZZ_CHECK(platform::WideToAnsi(text, SysStringLen(text), ansi.data(), ansi.size()) >= 0);
    return ansi.data();
}

// Existence answers come from the bit pattern in turn; a listing request writes the fuzzed listing.
class FuzzedFileService : public HostFileService {
  public:
    FuzzedFileService(uint8_t answers, std::string listing)
        : answers_(answers), listing_(std::move(listing)) {}

    // The session target keeps this object on its stack, so there is no reference count to
    // maintain and these three calls abort the run.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return Unexpected(); }
    ULONG STDMETHODCALLTYPE AddRef() override { return Unexpected(); }
    ULONG STDMETHODCALLTYPE Release() override { return Unexpected(); }
    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) override {
        return Answer(address, listingPath, flags, name, reserved, count);
    }
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved,
                                                   LONG* count) override {
        return Answer(address, listingPath, flags, name, reserved, count);
    }

  private:
    static HRESULT Unexpected() {
        // A string literal is a non-null pointer, so its negation is false: the check fails on
        // every call and prints the text.
        FUZZ_CHECK(!"the library must not call IUnknown on the file service");
        return E_FAIL;
    }

    HRESULT Answer(BSTR address, BSTR listingPath, LONG flags, BSTR name, LONG* reserved,
                   LONG* count) {
        FUZZ_CHECK(reserved != nullptr && count != nullptr);
        // The results are dropped; the calls matter for their checks that both strings are
        // non-null and convertible.
        Narrow(address);
        Narrow(name);
        std::string listing = Narrow(listingPath);
        // An empty listing path marks an existence query, which writes no file.
        if (listing.empty()) {
            FUZZ_CHECK(flags == 0);
            FUZZ_CHECK(*reserved == 0 && *count == 0);
            *count = (answers_ >> (calls_++ % 8)) & 1;
            return S_OK;
        }
        FUZZ_CHECK(flags == JOB_LIST_FLAGS_LOAD || flags == JOB_LIST_FLAGS_UNLOAD);
        // This must hold before the write below, which would otherwise create a file wherever the
        // library pointed.
        FUZZ_CHECK(listing == gModuleSettings.ListingFilePath);
        char native[4096];
        platform::ToNativePath(listing.c_str(), native, sizeof native);
        // Each request rewrites the whole file with the same bytes, and the count is 1 even when
        // they are empty.
        fuzzing::WriteWholeFile(native, listing_);
        *count = 1;
        return S_OK;
    }

    uint8_t answers_;
    std::string listing_;
    // Only existence queries advance this. With answers_ 0x05 the first and third get 1, the other
    // six of the first eight get 0, and the ninth starts again at bit 0.
    unsigned calls_ = 0;
};

}  // namespace fuzzing
