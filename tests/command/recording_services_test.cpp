// The recording layer in front of the file service: the real service answers, and the run being
// recorded hears the question and the answer in the trace's words; outside a recorded run the
// layer only passes the call on.
#include "host/recording_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com.h"

namespace {

using joblist_tool::RecordingFileService;
using joblist_tool::ServiceListener;
using joblist_tool::ServiceRecorder;

// A drive that finds three programs for every request.
class ThreeFound final : public HostFileService {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR, BSTR, LONG, BSTR, LONG*, LONG* count) override {
        ++calls;
        *count = 3;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listing, LONG flags,
                                                   BSTR name, LONG* reserved,
                                                   LONG* count) override {
        return FindPrograms(address, listing, flags, name, reserved, count);
    }
    int calls = 0;
};

struct Heard : ServiceListener {
    void Asked(const char* service, const std::string& question,
               const std::string& answer) override {
        words.push_back(std::string(service) + ": " + question + ": " + answer);
    }
    std::vector<std::string> words;
};

TEST(RecordingServices, TheRecordedRunHearsWhatTheDriveWasAsked) {
    ThreeFound drive;
    ServiceRecorder recorder;
    RecordingFileService layer(drive, recorder);
    platform::UniqueBstr address = platform::BstrFromAnsi("RX://domain/NET:NC1/MPF.DIR");
    platform::UniqueBstr name = platform::BstrFromAnsi("*.MPF");
    LONG count = 0;
    Heard heard;
    {
        ServiceRecorder::Listening listening(recorder, heard);
        EXPECT_EQ(
            layer.FindProgramsSingleNc(address.get(), nullptr, 0x4201, name.get(), nullptr, &count),
            S_OK);
    }
    EXPECT_EQ(count, 3);
    // After the run the layer passes calls on and tells nobody.
    layer.FindPrograms(address.get(), nullptr, 0, name.get(), nullptr, &count);
    EXPECT_EQ(drive.calls, 2);
    EXPECT_EQ(heard.words, std::vector<std::string>{
                               "file: FindProgramsSingleNc RX://domain/NET:NC1/MPF.DIR *.MPF flags "
                               "0x4201: 3 found"});
}

}  // namespace
