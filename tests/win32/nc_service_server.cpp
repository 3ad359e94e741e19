// COM in-process server of the scenario suite's NC variable service, registered in the Wine
// prefix under the ProgID "RXVar.Var2". MkParseDisplayName finds it by the ProgID, asks its class
// object for IParseDisplayName and gets a moniker that binds to the machine's service.
#include <windows.h>

#include <objbase.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "../host/nc_service.h"

namespace {

// {6C1E4A52-93D7-4B0E-9F61-2A8B5C3D7E19}
const CLSID kServerClsid = {
    0x6C1E4A52, 0x93D7, 0x4B0E, {0x9F, 0x61, 0x2A, 0x8B, 0x5C, 0x3D, 0x7E, 0x19}};

// Hands the service code the process's own OLE functions as pointers, so the strings and arrays it
// makes come from the standard OLE allocators and a client can free them in the usual way.
nc_service::OleFunctions MakeOle() {
    nc_service::OleFunctions ole;
    ole.sysAllocStringLen = &SysAllocStringLen;
    ole.sysStringLen = &SysStringLen;
    ole.safeArrayCreateVector = &SafeArrayCreateVector;
    return ole;
}

// Must stay above gMachines: globals in one file are built from top to bottom and destroyed in
// reverse, so the table exists before the machines made from it and outlives them.
const nc_service::OleFunctions gOle = MakeOle();
std::unique_ptr<nc_service::Machines> gMachines;

// The data is read on the first bind, from the file the environment names.
nc_service::Machines& Data() {
    // The pointer is set before the path is looked at, so the variable is read once per process.
    // When it is unset or empty the machines stay as constructed, and setting it later changes
    // nothing.
    if (!gMachines) {
        gMachines = std::make_unique<nc_service::Machines>(gOle);
        const char* path = getenv(nc_service::kDataVariable);
        if (path != nullptr && path[0] != '\0')
            gMachines->Load(path);
    }
    return *gMachines;
}

// Prints the name of the method and fails the call, so a client that strays from the expected path
// shows up in the output. Output parameters are left as the caller passed them.
HRESULT Unexpected(const char* what) {
    nc_service::Print(std::string("unexpected call: ") + what);
    return E_NOTIMPL;
}

// The moniker of one display name; only binding it to an object is expected.
class ServiceMoniker : public IMoniker {
  public:
    // The count starts at 1, so whoever creates the moniker already holds a reference and must not
    // add one before handing it on.
    explicit ServiceMoniker(std::wstring displayName) : displayName_(std::move(displayName)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        // These four interfaces form one inheritance chain, so the single IMoniker pointer below
        // is valid for each of them.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPersist) &&
            !IsEqualIID(iid, IID_IPersistStream) && !IsEqualIID(iid, IID_IMoniker)) {
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IMoniker*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because the member is gone after the delete: with one
        // reference left this gives 0, destroys the object and still returns 0.
        LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx*, IMoniker*, REFIID iid,
                                           void** object) override {
        *object = nullptr;
        // The whole display name is looked up, prefix included, and the machine is tested before
        // the interface. An unknown machine therefore gives MK_E_NOOBJECT without a printed line
        // even when the interface is wrong too.
        std::string name = nc_service::Narrow(displayName_.c_str(), displayName_.size());
        nc_service::Service* service = Data().ForDisplayName(name);
        if (service == nullptr)
            return MK_E_NOOBJECT;  // a machine the data does not know, silently
        if (!IsEqualIID(iid, nc_service::kServiceIid))
            return Unexpected("BindToObject for another interface");
        // The result of the service is passed on unchanged; on the earlier returns the object
        // stays null.
        return service->Bind(object);
    }

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return Unexpected("GetClassID"); }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return Unexpected("IsDirty"); }
    HRESULT STDMETHODCALLTYPE Load(IStream*) override { return Unexpected("Load"); }
    HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) override { return Unexpected("Save"); }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override {
        return Unexpected("GetSizeMax");
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx*, IMoniker*, REFIID, void**) override {
        return Unexpected("BindToStorage");
    }
    HRESULT STDMETHODCALLTYPE Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override {
        return Unexpected("Reduce");
    }
    HRESULT STDMETHODCALLTYPE ComposeWith(IMoniker*, BOOL, IMoniker**) override {
        return Unexpected("ComposeWith");
    }
    HRESULT STDMETHODCALLTYPE Enum(BOOL, IEnumMoniker**) override { return Unexpected("Enum"); }
    HRESULT STDMETHODCALLTYPE IsEqual(IMoniker*) override { return Unexpected("IsEqual"); }
    HRESULT STDMETHODCALLTYPE Hash(DWORD*) override { return Unexpected("Hash"); }
    HRESULT STDMETHODCALLTYPE IsRunning(IBindCtx*, IMoniker*, IMoniker*) override {
        return Unexpected("IsRunning");
    }
    HRESULT STDMETHODCALLTYPE GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override {
        return Unexpected("GetTimeOfLastChange");
    }
    HRESULT STDMETHODCALLTYPE Inverse(IMoniker**) override { return Unexpected("Inverse"); }
    HRESULT STDMETHODCALLTYPE CommonPrefixWith(IMoniker*, IMoniker**) override {
        return Unexpected("CommonPrefixWith");
    }
    HRESULT STDMETHODCALLTYPE RelativePathTo(IMoniker*, IMoniker**) override {
        return Unexpected("RelativePathTo");
    }
    HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR*) override {
        return Unexpected("GetDisplayName");
    }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*,
                                               IMoniker**) override {
        return Unexpected("IMoniker::ParseDisplayName");
    }
    // Answered in full instead of reported as unexpected: S_FALSE with MKSYS_NONE is how a moniker
    // says it is none of the system's own kinds.
    HRESULT STDMETHODCALLTYPE IsSystemMoniker(DWORD* kind) override {
        *kind = MKSYS_NONE;
        return S_FALSE;
    }

  private:
    // Private, so that code outside the class can neither delete a moniker nor put one on the
    // stack; its life ends in Release.
    virtual ~ServiceMoniker() = default;
    std::wstring displayName_;
    LONG references_ = 1;
};

// The class object: parses "@RXVar.Var2[:machine]" into a moniker. It also serves the fallback
// through IClassFactory::CreateInstance for IParseDisplayName.
class ClassObject : public IClassFactory, public IParseDisplayName {
  public:
    // Each base brings its own IUnknown and vtable, so the cast decides which pointer the caller
    // gets. IUnknown is answered through IClassFactory every time, because COM compares that
    // pointer to tell whether two interfaces belong to one object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
        } else if (IsEqualIID(iid, IID_IParseDisplayName)) {
            *object = static_cast<IParseDisplayName*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The counts are constants and nothing is deleted, whatever the balance of calls. Neither is
    // 0, so no caller is told that the object has gone.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static object
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // No new instance is made: the caller gets another interface of this same static object,
        // which is enough for a client that wants IParseDisplayName from the factory.
        return QueryInterface(iid, object);
    }
    // Locks need no count because DllCanUnloadNow refuses in every case.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    // The name is taken whole and not checked here; an unknown machine only shows when the moniker
    // is bound. All characters count as eaten, so "@RXVar.Var2:M1" gives 14. The moniker's first
    // reference passes to the caller.
    HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, LPOLESTR displayName, ULONG* eaten,
                                               IMoniker** moniker) override {
        *moniker = new ServiceMoniker(displayName);
        *eaten = static_cast<ULONG>(wcslen(displayName));
        return S_OK;
    }
};

ClassObject gClassObject;

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    // One class is served. For it, the interface asked for may be the factory or the parser
    // directly, and any other ends in E_NOINTERFACE from QueryInterface.
    if (!IsEqualCLSID(clsid, kServerClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return gClassObject.QueryInterface(iid, object);
}

// The services keep the data of the run; the server stays loaded until the process ends.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // S_FALSE keeps COM from unloading the DLL when it frees unused libraries; that would destroy
    // the loaded data and the code behind pointers still held.
    return S_FALSE;
}
