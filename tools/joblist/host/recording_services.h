// Services that record what they are asked by wrapping the real one, as a crash layer wraps a real
// file: the program drive and the NC variable services answer and trace, and know nothing of who
// listens; the layer in front of each tells the run being recorded what was asked and answered.
#pragma once

#include <string>

#include "host/library.h"
#include "joblist.h"

namespace joblist_tool {

// Who hears what the services were asked and what they answered, in the words of --trace
// (service_words.h); `service` is "file" or "nc".
class ServiceListener {
  public:
    virtual ~ServiceListener() = default;
    virtual void Asked(const char* service, const std::string& question,
                       const std::string& answer) = 0;
};

// The listener of the run being recorded, if any: the layers ask it at each call, since a
// service registered for binding outlives every run.
class ServiceRecorder {
  public:
    ServiceListener* Listener() const { return listener_; }

    // Listens for the length of one recorded run.
    class Listening {
      public:
        Listening(ServiceRecorder& recorder, ServiceListener& listener)
            : recorder_(recorder), before_(recorder.listener_) {
            recorder.listener_ = &listener;
        }
        Listening(const Listening&) = delete;
        Listening& operator=(const Listening&) = delete;
        ~Listening() { recorder_.listener_ = before_; }

      private:
        ServiceRecorder& recorder_;
        ServiceListener* before_;
    };

  private:
    ServiceListener* listener_ = nullptr;
};

// The file service in front of the drive: each request passed on, and told with its answer.
class RecordingFileService final : public HostFileService {
  public:
    RecordingFileService(HostFileService& real, const ServiceRecorder& recorder)
        : real_(real), recorder_(recorder) {}

    // The host owns it for the whole run; the library takes no references.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) override;
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved, LONG* count) override;

  private:
    void Tell(const char* operation, BSTR address, LONG flags, BSTR name, const LONG* count) const;

    HostFileService& real_;
    const ServiceRecorder& recorder_;
    mutable std::string question_;  // its room kept from one question to the next
};

// The NC variable service of one NC in front of the real one, for registration: what it reads is
// told with its answer; `nc` is the NC as the service names it (NcLabel). Takes over the
// reference to `real`; the layer starts with one reference of its own.
IUnknown* RecordingNcService(IUnknown* real, const std::string& nc, const ComFunctions& com,
                             const ServiceRecorder& recorder);
// The stand-in of an NC that no service answers for, in front of it: each refused bind is told.
IUnknown* RecordingRefusal(IUnknown* standIn, const std::string& nc,
                           const ServiceRecorder& recorder);

}  // namespace joblist_tool
