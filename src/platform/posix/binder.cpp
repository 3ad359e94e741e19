// Moniker binding natively: display names that a host or test registered, bound by asking the
// registered object for the interface, as CoGetObject asks the object a moniker binds to.
#include "common/text.h"
#include "joblist_com.h"

namespace {

constexpr int kMaxRegistrations = 32;
constexpr UINT kDisplayNameCapacity = 260;  // units, terminator included

struct Registration {
    OLECHAR displayName[kDisplayNameCapacity];
    IUnknown* object;  // one reference; null: the slot is free
};

Registration gRegistrations[kMaxRegistrations];

// ProgIDs are found without regard to case on Windows; the whole name is matched that way here.
bool SameDisplayName(const OLECHAR* a, const OLECHAR* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (text::ToUpperAscii(*a) != text::ToUpperAscii(*b))
            return false;
    }
    return *a == *b;
}

bool FitsDisplayName(const OLECHAR* name) {
    for (UINT i = 0; i < kDisplayNameCapacity; ++i) {
        if (name[i] == 0)
            return true;
    }
    return false;
}

Registration* Find(const OLECHAR* displayName) {
    for (Registration& entry : gRegistrations) {
        if (entry.object != nullptr && SameDisplayName(entry.displayName, displayName))
            return &entry;
    }
    return nullptr;
}

Registration* FreeSlot() {
    for (Registration& entry : gRegistrations) {
        if (entry.object == nullptr)
            return &entry;
    }
    return nullptr;
}

}  // namespace

extern "C" {

HRESULT CoGetObject(LPCOLESTR displayName, void*, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (displayName == nullptr)
        return E_INVALIDARG;
    Registration* entry = Find(displayName);
    if (entry == nullptr)
        return MK_E_SYNTAX;
    return entry->object->QueryInterface(iid, object);
}

// S_FALSE when a name to be removed was not registered.
HRESULT JoblistRegisterObject(LPCOLESTR displayName, IUnknown* object) {
    if (displayName == nullptr || !FitsDisplayName(displayName))
        return E_INVALIDARG;
    Registration* entry = Find(displayName);
    if (object == nullptr) {
        if (entry == nullptr)
            return S_FALSE;
        entry->object->Release();
        entry->object = nullptr;
        return S_OK;
    }
    if (entry == nullptr)
        entry = FreeSlot();
    if (entry == nullptr)
        return E_OUTOFMEMORY;
    object->AddRef();
    IUnknown* previous = entry->object;
    UINT i = 0;
    for (; displayName[i] != 0; ++i)
        entry->displayName[i] = displayName[i];
    entry->displayName[i] = 0;
    entry->object = object;
    if (previous != nullptr)
        previous->Release();
    return S_OK;
}

}  // extern "C"
