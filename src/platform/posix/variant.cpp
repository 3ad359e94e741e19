// VARIANT, SAFEARRAY and moniker binding natively. Not built yet beyond what linking needs.
#include "joblist_com.h"

extern "C" {

void VariantInit(VARIANT* variant) {
    variant->vt = VT_EMPTY;
}
HRESULT VariantClear(VARIANT* variant) {
    variant->vt = VT_EMPTY;
    return S_OK;
}

}  // extern "C"
