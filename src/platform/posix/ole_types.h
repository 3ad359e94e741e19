// The VARIANT types that the native OLE Automation layer knows, shared by VARIANT and SAFEARRAY.
#pragma once

#include <cstddef>

#include "joblist_com.h"

namespace platform {

// Types a VARIANT can hold by value.
inline bool IsScalarType(VARTYPE vt) {
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_I2 || vt == VT_I4 || vt == VT_BSTR ||
           vt == VT_ERROR;
}

// Size of one element of a SAFEARRAY of the type; 0 for a type an array cannot hold.
inline size_t ArrayElementSize(VARTYPE vt) {
    switch (vt) {
        case VT_I2:
            return sizeof(SHORT);
        case VT_I4:
        case VT_ERROR:
            return sizeof(LONG);
        case VT_BSTR:
            return sizeof(BSTR);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

inline bool IsArrayElementType(VARTYPE vt) {
    return ArrayElementSize(vt) != 0;
}

}  // namespace platform
