// VARIANT natively, with the Win32 semantics for the types the library uses: a VARIANT owns its
// BSTR or SAFEARRAY, clearing frees it, copying copies it deeply.
#include "joblist_com.h"
#include "platform/posix/ole_types.h"

namespace {

constexpr VARTYPE kTypeMask = 0x0FFF;

bool IsValidType(VARTYPE vt) {
    VARTYPE base = vt & kTypeMask;
    if ((vt & ~(kTypeMask | VT_ARRAY | VT_BYREF)) != 0)
        return false;
    if ((vt & VT_ARRAY) != 0)
        return platform::IsArrayElementType(base);
    if ((vt & VT_BYREF) != 0)
        return platform::IsScalarType(base) || base == VT_VARIANT;
    return platform::IsScalarType(base);
}

bool OwnsArray(VARTYPE vt) {
    return (vt & VT_BYREF) == 0 && (vt & VT_ARRAY) != 0;
}

bool OwnsString(VARTYPE vt) {
    return vt == VT_BSTR;
}

}  // namespace

extern "C" {

void VariantInit(VARIANT* variant) {
    variant->vt = VT_EMPTY;  // like Win32, nothing else is touched
}

HRESULT VariantClear(VARIANT* variant) {
    if (variant == nullptr)
        return E_INVALIDARG;
    if (!IsValidType(variant->vt))
        return DISP_E_BADVARTYPE;
    HRESULT result = S_OK;
    if (OwnsArray(variant->vt)) {
        result = SafeArrayDestroy(variant->parray);
    } else if (OwnsString(variant->vt)) {
        SysFreeString(variant->bstrVal);
    }
    variant->vt = VT_EMPTY;  // even when a locked array could not be destroyed, as on Win32
    return result;
}

// As on Win32, a failed copy leaves the destination with the source's type and a null pointer,
// which clears safely.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (!IsValidType(source->vt))
        return DISP_E_BADVARTYPE;
    if (destination == source)
        return S_OK;
    HRESULT cleared = VariantClear(destination);
    if (FAILED(cleared))
        return cleared;
    *destination = *source;
    if (OwnsArray(source->vt)) {
        destination->parray = nullptr;
        return SafeArrayCopy(source->parray, &destination->parray);
    }
    if (OwnsString(source->vt)) {
        destination->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        return destination->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // extern "C"
