// A class object that parses the registered display names; any other name fails as a machine
// that no service answers for.
#include "host/nc_binding_win32.h"

#include <map>

#include "common/text.h"

namespace joblist_tool {
namespace {

constexpr const wchar_t* kProgId = L"RXVar.Var2";

std::wstring Folded(LPCOLESTR name) {
    std::wstring folded;
    for (; name != nullptr && *name != 0; ++name)
        folded.push_back(text::ToUpperAscii(*name));
    return folded;
}

class ClassObject final : public IClassFactory, public IParseDisplayName {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
        } else if (IsEqualIID(iid, IID_IParseDisplayName)) {
            *object = static_cast<IParseDisplayName*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // Lives as long as the process; COM's references do not own it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return IsEqualIID(iid, IID_IParseDisplayName) ? QueryInterface(iid, object) : E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, LPOLESTR displayName, ULONG* eaten,
                                               IMoniker** moniker) override {
        if (moniker == nullptr || eaten == nullptr)
            return E_POINTER;
        *moniker = nullptr;
        *eaten = 0;
        auto found = objects.find(Folded(displayName));
        if (found == objects.end())
            return MK_E_SYNTAX;
        HRESULT result = CreatePointerMoniker(found->second, moniker);
        if (SUCCEEDED(result))
            *eaten = static_cast<ULONG>(lstrlenW(displayName));
        return result;
    }

    std::map<std::wstring, IUnknown*> objects;
};

ClassObject gClassObject;
DWORD gCookie = 0;

}  // namespace

bool NcBindingAvailable(std::string& reason) {
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(kProgId, &clsid)))
        return true;
    reason =
        "the ProgID RXVar.Var2 is not registered on this machine, as it is on a panel PC (the "
        "library binds the NC variable service by it; --nc-variables stands in for its class in "
        "this process only)";
    return false;
}

HRESULT RegisterBindableObject(LPCOLESTR displayName, IUnknown* object) {
    std::wstring key = Folded(displayName);
    auto known = gClassObject.objects.find(key);
    if (known != gClassObject.objects.end()) {
        known->second->Release();
        gClassObject.objects.erase(known);
    }
    if (object != nullptr) {
        if (gCookie == 0) {
            CLSID clsid;
            HRESULT result = CLSIDFromProgID(kProgId, &clsid);
            if (SUCCEEDED(result))
                result = CoRegisterClassObject(clsid, static_cast<IClassFactory*>(&gClassObject),
                                               CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &gCookie);
            if (FAILED(result))
                return result;
        }
        object->AddRef();
        gClassObject.objects.emplace(key, object);
    }
    if (gClassObject.objects.empty() && gCookie != 0) {
        CoRevokeClassObject(gCookie);
        gCookie = 0;
    }
    return S_OK;
}

}  // namespace joblist_tool
