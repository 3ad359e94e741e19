// The recording layers read what the call gave back, as the library reads it: the count of
// programs found, and the value and quality ReadVariables put into its arrays.
#include "host/recording_services.h"

#include <optional>

#include "host/com_values.h"
#include "host/service_words.h"

namespace joblist_tool {
namespace {

// The first element of a one-dimensional array of that type; nothing when it has none.
template <typename Element>
std::optional<Element> FirstElement(const ComFunctions& com, const VARIANT& array,
                                    VARTYPE elementType) {
    if (array.vt != (VT_ARRAY | elementType) || array.parray == nullptr ||
        array.parray->rgsabound[0].cElements == 0)
        return std::nullopt;
    void* data = nullptr;
    if (FAILED(com.safeArrayAccessData(array.parray, &data)))
        return std::nullopt;
    Element element = static_cast<Element*>(data)[0];
    com.safeArrayUnaccessData(array.parray);
    return element;
}

// A layer the command hands out, which holds one reference to what it stands in front of.
template <typename Interface>
class Layer : public Counted<Interface> {
  public:
    explicit Layer(IUnknown* real) : real_(real) {}
    ~Layer() override { real_->Release(); }

  protected:
    IUnknown* real_;
};

class RecordingNc final : public Layer<NcVariableService> {
  public:
    RecordingNc(IUnknown* real, std::string nc, const ComFunctions& com,
                const ServiceRecorder& recorder)
        : Layer(real), nc_(std::move(nc)), com_(com), recorder_(recorder) {
        void* service = nullptr;
        if (SUCCEEDED(real->QueryInterface(kIidNcVariableService, &service)))
            service_ = static_cast<NcVariableService*>(service);
    }
    ~RecordingNc() override {
        if (service_ != nullptr)
            service_->Release();
    }

    // The interfaces of the service itself, answered by the layer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        void* inner = nullptr;
        HRESULT result = real_->QueryInterface(iid, &inner);
        if (FAILED(result)) {
            *object = nullptr;
            return result;
        }
        static_cast<IUnknown*>(inner)->Release();
        *object = static_cast<NcVariableService*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return service_ != nullptr ? service_->GetTypeInfoCount(count) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return service_ != nullptr ? service_->GetTypeInfo(index, locale, info) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return service_ != nullptr ? service_->GetIDsOfNames(iid, names, count, locale, ids)
                                   : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        return service_ != nullptr ? service_->Invoke(member, iid, locale, flags, params, result,
                                                      exception, argumentError)
                                   : E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT* optional, LONG zero,
                                            VARIANT* values, VARIANT* further,
                                            VARIANT* qualities) override {
        if (service_ == nullptr)
            return E_NOTIMPL;
        HRESULT result = service_->ReadVariables(items, optional, zero, values, further, qualities);
        ServiceListener* listener = recorder_.Listener();
        if (listener == nullptr || FAILED(result))
            return result;
        std::optional<std::string> path = FirstItem(com_, items);
        std::optional<SHORT> quality = FirstElement<SHORT>(com_, *qualities, VT_I2);
        std::optional<VARIANT> value = FirstElement<VARIANT>(com_, *values, VT_VARIANT);
        std::optional<long> read;
        if (quality == kGoodQuality && value && value->vt == VT_I4)
            read = value->lVal;
        listener->Asked("nc", NcReadQuestion(nc_, path.value_or("")), NcReadAnswer(read));
        return result;
    }

  private:
    std::string nc_;
    const ComFunctions& com_;
    const ServiceRecorder& recorder_;
    NcVariableService* service_ = nullptr;
};

class RecordingRefusals final : public Layer<IUnknown> {
  public:
    RecordingRefusals(IUnknown* standIn, std::string nc, const ServiceRecorder& recorder)
        : Layer(standIn), nc_(std::move(nc)), recorder_(recorder) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        HRESULT result = real_->QueryInterface(iid, object);
        if (ServiceListener* listener = recorder_.Listener(); listener != nullptr && FAILED(result))
            listener->Asked("nc", NcBindQuestion(nc_), kNcBindRefused);
        return result;
    }

  private:
    std::string nc_;
    const ServiceRecorder& recorder_;
};

}  // namespace

HRESULT RecordingFileService::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = SameIid(iid, kIidUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
}

HRESULT RecordingFileService::FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) {
    HRESULT result = real_.FindPrograms(address, listingPath, flags, name, reserved, count);
    Tell("FindPrograms", address, flags, name, count);
    return result;
}

HRESULT RecordingFileService::FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved, LONG* count) {
    HRESULT result = real_.FindProgramsSingleNc(address, listingPath, flags, name, reserved, count);
    Tell("FindProgramsSingleNc", address, flags, name, count);
    return result;
}

void RecordingFileService::Tell(const char* operation, BSTR address, LONG flags, BSTR name,
                                const LONG* count) const {
    ServiceListener* listener = recorder_.Listener();
    if (listener == nullptr)
        return;
    FileQuestion(question_, operation, address, name, flags);
    listener->Asked("file", question_, FileAnswer(count != nullptr ? *count : 0));
}

IUnknown* RecordingNcService(IUnknown* real, const std::string& nc, const ComFunctions& com,
                             const ServiceRecorder& recorder) {
    return new RecordingNc(real, nc, com, recorder);
}

IUnknown* RecordingRefusal(IUnknown* standIn, const std::string& nc,
                           const ServiceRecorder& recorder) {
    return new RecordingRefusals(standIn, nc, recorder);
}

}  // namespace joblist_tool
