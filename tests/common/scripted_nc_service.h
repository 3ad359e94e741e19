// The one scripted NC variable service of the tests: one machine that answers ReadVariables from a
// table of variable paths, checks every argument the client passes, and tells an observer of each
// bind, refusal, read and call the client must not make. The unit tests observe it with
// GoogleTest; the scenario host, natively and as the Win32 COM server, by printing each event.
// Portable: no test framework, and the OLE Automation functions it needs are passed in, since the
// scenario host reaches them only through the library it loads.
#pragma once

#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "joblist.h"

namespace scripted {

const IID kNcVariableServiceIid = JOBLIST_IID_NcVariableService_INIT;

// How a value or a quality is delivered.
enum class Shape {
    VariantI2,   // VT_ARRAY|VT_VARIANT holding VT_I2 elements
    VariantI4,   // VT_ARRAY|VT_VARIANT holding VT_I4 elements
    I2Array,     // VT_ARRAY|VT_I2
    I4Array,     // VT_ARRAY|VT_I4: not accepted by the client
    EmptyArray,  // VT_ARRAY|VT_VARIANT without elements
    Scalar,      // a plain VT_I2, not an array
    Mislabelled  // VT_ARRAY|VT_VARIANT naming an array of VT_I2 elements
};

struct Answer {
    int32_t value = 0;
    Shape shape = Shape::VariantI2;
    LONG lowerBound = 0;
    HRESULT result = S_OK;
    int32_t quality = 192;
    Shape qualityShape = Shape::VariantI2;
};

constexpr const char* kMaxChannelsPath = "/NCK/Configuration/maxnumChannels";
inline std::string ChannelPath(int channel) {
    return "/NCK/Configuration/chanAssignment[" + std::to_string(channel) + "]";
}

struct OleFunctions {
    decltype(&SysAllocStringLen) sysAllocStringLen = nullptr;
    decltype(&SysStringLen) sysStringLen = nullptr;
    decltype(&SafeArrayCreateVector) safeArrayCreateVector = nullptr;
};

inline std::string Narrow(const OLECHAR* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Builds a one-element value of the shape; a second element after it holds a decoy that a
// client reading the wrong element would take. E_OUTOFMEMORY when memory runs out.
inline HRESULT FillShape(const OleFunctions& ole, Shape shape, int32_t value, LONG lowerBound,
                         VARIANT* out) {
    out->vt = VT_EMPTY;
    if (shape == Shape::Scalar) {
        out->vt = VT_I2;
        out->iVal = static_cast<SHORT>(value);
        return S_OK;
    }
    VARTYPE element = VT_VARIANT;
    if (shape == Shape::I2Array || shape == Shape::Mislabelled)
        element = VT_I2;
    if (shape == Shape::I4Array)
        element = VT_I4;
    ULONG count = shape == Shape::EmptyArray ? 0 : 2;
    SAFEARRAY* array = ole.safeArrayCreateVector(element, lowerBound, count);
    if (array == nullptr)
        return E_OUTOFMEMORY;
    int32_t decoy = value == 0 ? 1 : 0;
    if (element == VT_VARIANT && count != 0) {
        VARIANT* items = static_cast<VARIANT*>(array->pvData);
        for (int i = 0; i < 2; ++i) {
            int32_t v = i == 0 ? value : decoy;
            items[i].vt = shape == Shape::VariantI4 ? VT_I4 : VT_I2;
            items[i].lVal = 0;
            if (shape == Shape::VariantI4) {
                items[i].lVal = v;
            } else {
                items[i].iVal = static_cast<SHORT>(v);
            }
        }
    } else if (element == VT_I2) {
        static_cast<SHORT*>(array->pvData)[0] = static_cast<SHORT>(value);
        static_cast<SHORT*>(array->pvData)[1] = static_cast<SHORT>(decoy);
    } else if (element == VT_I4) {
        static_cast<LONG*>(array->pvData)[0] = value;
    }
    out->vt = static_cast<VARTYPE>(VT_ARRAY | (shape == Shape::I2Array   ? VT_I2
                                               : shape == Shape::I4Array ? VT_I4
                                                                         : VT_VARIANT));
    out->parray = array;
    return S_OK;
}

class NcService;

// What the service tells of its calls. Problems of a read are the client's faults: the read is
// still answered where it can be.
class NcObserver {
  public:
    virtual void Bound(const NcService& service) = 0;
    virtual void Refused(const NcService& service) = 0;
    virtual void Read(const NcService& service, const std::string& path,
                      const std::vector<std::string>& problems) = 0;
    virtual void Unexpected(const NcService& service, const std::string& what) = 0;

  protected:
    ~NcObserver() = default;
};

class NcService : public NcVariableService {
  public:
    // An empty name is the machine without a name, reached by "@RXVar.Var2".
    NcService(std::string name, bool bindable, const OleFunctions& ole)
        : name_(std::move(name)), bindable_(bindable), ole_(ole) {}
    NcService(const NcService&) = delete;
    NcService& operator=(const NcService&) = delete;

    void Observe(NcObserver* observer) { observer_ = observer; }
    const std::string& name() const { return name_; }
    std::string DisplayName() const {
        return name_.empty() ? "@RXVar.Var2" : "@RXVar.Var2:" + name_;
    }
    bool bindable() const { return bindable_; }
    ULONG references() const { return references_; }

    std::map<std::string, Answer> answers;  // by variable path

    // Asking the object itself for the interface is the bind.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (memcmp(&iid, &kNcVariableServiceIid, sizeof iid) != 0) {
            observer_->Unexpected(*this, "QueryInterface for another interface");
            return E_NOINTERFACE;
        }
        return Bind(object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        if (references_ == 0) {
            observer_->Unexpected(*this, "Release without a reference");
            return 0;
        }
        return --references_;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override {
        return Unexpected("GetTypeInfoCount");
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
        return Unexpected("GetTypeInfo");
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return Unexpected("GetIDsOfNames");
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return Unexpected("Invoke");
    }

    HRESULT Bind(void** object) {
        if (!bindable_) {
            observer_->Refused(*this);
            return E_FAIL;
        }
        observer_->Bound(*this);
        AddRef();
        *object = static_cast<NcVariableService*>(this);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT* optional, LONG zero,
                                            VARIANT* values, VARIANT* further,
                                            VARIANT* qualities) override {
        std::vector<std::string> problems;
        std::string path = PathOf(items, &problems);
        if (optional == nullptr || optional->vt != VT_ERROR ||
            optional->scode != DISP_E_PARAMNOTFOUND || zero != 0)
            problems.push_back("optional arguments not as agreed");
        if (values == nullptr || further == nullptr || qualities == nullptr ||
            values->vt != VT_EMPTY || further->vt != VT_EMPTY || qualities->vt != VT_EMPTY) {
            problems.push_back("out arguments missing or not empty");
            observer_->Read(*this, path, problems);
            return E_INVALIDARG;
        }
        auto found = answers.find(path);
        if (found == answers.end()) {
            problems.push_back("not scripted");
            observer_->Read(*this, path, problems);
            return E_FAIL;
        }
        observer_->Read(*this, path, problems);
        const Answer& answer = found->second;
        if (FAILED(answer.result))
            return answer.result;
        further->vt = VT_BSTR;  // something the client must clear
        further->bstrVal = ole_.sysAllocStringLen(nullptr, 4);
        if (further->bstrVal == nullptr) {
            further->vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
        HRESULT filled = FillShape(ole_, answer.shape, answer.value, answer.lowerBound, values);
        if (SUCCEEDED(filled))
            filled = FillShape(ole_, answer.qualityShape, answer.quality, 0, qualities);
        return FAILED(filled) ? filled : answer.result;
    }

  private:
    HRESULT Unexpected(const char* method) {
        observer_->Unexpected(*this, method);
        return E_NOTIMPL;
    }

    std::string PathOf(const VARIANT& items, std::vector<std::string>* problems) const {
        SAFEARRAY* array = items.parray;
        if (items.vt != (VT_ARRAY | VT_BSTR) || array == nullptr || array->cDims != 1 ||
            array->rgsabound[0].lLbound != 0 || array->rgsabound[0].cElements != 1) {
            problems->push_back("items not a one-element BSTR vector from 0");
            return "?";
        }
        BSTR path = static_cast<BSTR*>(array->pvData)[0];
        return path == nullptr ? "(null path)" : Narrow(path, ole_.sysStringLen(path));
    }

    std::string name_;
    bool bindable_;
    const OleFunctions& ole_;
    NcObserver* observer_ = nullptr;
    ULONG references_ = 0;
};

}  // namespace scripted
