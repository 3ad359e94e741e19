// The public header from C++: both interfaces implemented as classes, their table order as the
// library calls it.
#include <cstring>

#include "joblist.h"

namespace {

// Implements both interfaces as C++ classes and checks that the compiler lays out their function
// tables in the order the library expects. main reads the table pointer out of each object and
// calls entries by index, bypassing normal virtual dispatch. Each method leaves a distinct result,
// so a shifted entry shows up in the final comparison.
struct Drive : HostFileService {
    LONG lastFlags = -1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR, BSTR, LONG flags, BSTR, LONG*,
                                           LONG* count) override {
        lastFlags = flags;
        *count = 1;
        return S_OK;
    }
    // Reports 2 where FindPrograms reports 1; the signatures are the same, so the count is what
    // tells the two entries apart.
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR, BSTR, LONG flags, BSTR, LONG*,
                                                   LONG* count) override {
        lastFlags = flags;
        *count = 2;
        return S_OK;
    }
};

struct Variables : NcVariableService {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // Compares the whole IID by its bytes. An unknown IID gives a null object along with
        // E_NOINTERFACE.
        bool known = std::memcmp(&iid, &JOBLIST_IID_NcVariableService, sizeof(IID)) == 0;
        *object = known ? this : nullptr;
        return known ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // This and the next three methods only hold entries 3 to 6, which puts ReadVariables at index
    // 7.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT, VARIANT*, LONG zero, VARIANT* values, VARIANT*,
                                            VARIANT*) override {
        values->vt = VT_I2;
        values->iVal = static_cast<SHORT>(zero + 3);
        return S_OK;
    }
};

}  // namespace

int main() {
    static_assert(sizeof(OLECHAR) == 2, "OLECHAR is a UTF-16 code unit");
    Drive drive;
    Variables variables;
    // Called through the table as the library calls them: entry 4 and 5, and entry 8.
    using Find =
        HRESULT(STDMETHODCALLTYPE*)(HostFileService*, BSTR, BSTR, LONG, BSTR, LONG*, LONG*);
    using Read = HRESULT(STDMETHODCALLTYPE*)(NcVariableService*, VARIANT, VARIANT*, LONG, VARIANT*,
                                             VARIANT*, VARIANT*);
    // The object starts with the pointer to its table. Casting to the interface first makes sure
    // the address is that of the interface part.
    void** driveTable = *reinterpret_cast<void***>(static_cast<HostFileService*>(&drive));
    void** variablesTable = *reinterpret_cast<void***>(static_cast<NcVariableService*>(&variables));
    LONG count = 0;
    // Index 4 counts from zero, so this reaches FindProgramsSingleNc. The object goes in
    // explicitly as the first argument, which a normal method call would pass by itself.
    reinterpret_cast<Find>(driveTable[4])(&drive, nullptr, nullptr, JOB_LIST_FLAGS_UNLOAD, nullptr,
                                          nullptr, &count);
    // The empty braces zero both variants, so a 3 in values can only come from the call.
    VARIANT items{}, values{};
    reinterpret_cast<Read>(variablesTable[7])(&variables, items, nullptr, 0, &values, nullptr,
                                              nullptr);
    void* object = nullptr;
    variables.QueryInterface(JOBLIST_IID_NcVariableService, &object);
    // A count of 1 would mean that index 4 led to FindPrograms instead.
    bool ok = count == 2 && drive.lastFlags == JOB_LIST_FLAGS_UNLOAD && values.iVal == 3 &&
              object == &variables;
    return ok ? 0 : 1;
}
