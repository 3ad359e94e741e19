// SAFEARRAY natively: one-dimensional arrays of I2, I4, ERROR, BSTR and VARIANT with the Win32
// layout and rules (the element type kept before the descriptor, lock counts, owned elements).
#include <stdint.h>
#include <string.h>

#include "joblist_com.h"
#include "platform/posix/com_memory.h"
#include "platform/posix/ole_types.h"

namespace {

constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);  // E_UNEXPECTED
// SafeArrayAccessData refuses a further lock once the count reaches this value, so an array holds
// at most 65535 locks at a time.
constexpr ULONG kMaxLocks = 0xFFFF;
// Room before the descriptor; Win32 keeps the element type in its last four bytes.
constexpr size_t kDescriptorPrefix = 16;
// Sizes are 32-bit on Win32; more than a 32-bit process could hold is refused.
constexpr size_t kMaxDataBytes = 0x7FFFFFFF;

// The four bytes just below the descriptor belong to the array only because SafeArrayCreate puts a
// prefix there.
DWORD* StoredTypeOf(SAFEARRAY* array) {
    return reinterpret_cast<DWORD*>(array) - 1;
}

// Undoes the offset that SafeArrayCreate adds: the allocator must get back the start of the block,
// not the descriptor's address.
unsigned char* BlockOf(SAFEARRAY* array) {
    return reinterpret_cast<unsigned char*>(array) - kDescriptorPrefix;
}

// The BSTR and VARIANT bits decide later whether elements are released, deep-copied or treated as
// plain bytes.
USHORT FeaturesOf(VARTYPE vt) {
    USHORT features = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR)
        features |= FADF_BSTR;
    if (vt == VT_VARIANT)
        features |= FADF_VARIANT;
    return features;
}

// Copies by stored length, so embedded null characters survive. Callers handle a null string
// first, which lets them read a null result as a failed allocation.
BSTR CopyString(BSTR text) {
    return SysAllocStringLen(text, SysStringLen(text));
}

// Frees what the elements own but not the data block. String pointers are left dangling, so the
// block must be freed right afterwards.
void ReleaseElements(SAFEARRAY* array) {
    ULONG count = array->rgsabound[0].cElements;
    if ((array->fFeatures & FADF_BSTR) != 0) {
        BSTR* strings = static_cast<BSTR*>(array->pvData);
        for (ULONG i = 0; i < count; ++i)
            SysFreeString(strings[i]);
    } else if ((array->fFeatures & FADF_VARIANT) != 0) {
        VARIANT* variants = static_cast<VARIANT*>(array->pvData);
        for (ULONG i = 0; i < count; ++i)
            VariantClear(&variants[i]);
    }
}

// Address of the element at the index, or null when the index is out of bounds.
void* ElementAt(SAFEARRAY* array, const LONG* indices) {
    // The subtraction is done in 64 bits because index 2147483647 with lower bound -1 would
    // overflow a LONG. With lower bound 5 and 3 elements, index 7 gives offset 2, while 8 gives 3
    // and is refused.
    int64_t offset = int64_t(indices[0]) - array->rgsabound[0].lLbound;
    if (offset < 0 || offset >= int64_t(array->rgsabound[0].cElements))
        return nullptr;
    return static_cast<unsigned char*>(array->pvData) + size_t(offset) * array->cbElements;
}

// Expects a freshly created copy of the same type and count. If it fails midway, the untouched
// elements are still zeroed, so SafeArrayDestroy can release the partial copy.
HRESULT CopyElements(SAFEARRAY* source, SAFEARRAY* copy) {
    ULONG count = source->rgsabound[0].cElements;
    if ((source->fFeatures & FADF_BSTR) != 0) {
        BSTR* from = static_cast<BSTR*>(source->pvData);
        BSTR* to = static_cast<BSTR*>(copy->pvData);
        for (ULONG i = 0; i < count; ++i) {
            // A null source string is skipped, leaving the zeroed null in the copy.
            if (from[i] != nullptr && (to[i] = CopyString(from[i])) == nullptr)
                return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    if ((source->fFeatures & FADF_VARIANT) != 0) {
        VARIANT* from = static_cast<VARIANT*>(source->pvData);
        VARIANT* to = static_cast<VARIANT*>(copy->pvData);
        for (ULONG i = 0; i < count; ++i) {
            // VariantCopy clears its destination first, which works here because a zeroed element
            // is a valid VT_EMPTY variant.
            HRESULT result = VariantCopy(&to[i], &from[i]);
            if (FAILED(result))
                return result;
        }
        return S_OK;
    }
    memcpy(copy->pvData, source->pvData, size_t(count) * source->cbElements);
    return S_OK;
}

// The refusals of a bound query, or S_OK.
HRESULT CheckBoundRequest(const SAFEARRAY* array, UINT dim, const LONG* bound) {
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    // Dimensions are numbered from 1, so 0 is refused too.
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    return S_OK;
}

}  // namespace

extern "C" {

// Only one dimension is supported; other counts give null, as an invalid argument does on Win32.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
    size_t elementSize = platform::ArrayElementSize(vt);
    // The zero size must be ruled out before the division below.
    if (elementSize == 0 || dims != 1 || bounds == nullptr)
        return nullptr;
    // Dividing the limit avoids overflow in the product: with 8-byte elements, at most 268435455
    // are accepted.
    if (bounds[0].cElements > kMaxDataBytes / elementSize)
        return nullptr;
    // Prefix and descriptor share one block, while the data gets its own; SafeArrayDestroy
    // therefore frees two.
    auto* block = static_cast<unsigned char*>(
        platform::com_memory::AllocateZeroed(kDescriptorPrefix + sizeof(SAFEARRAY)));
    if (block == nullptr)
        return nullptr;
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kDescriptorPrefix);
    // Zeroed data: VT_EMPTY variants and null strings.
    array->pvData = platform::com_memory::AllocateZeroed(bounds[0].cElements * elementSize);
    if (array->pvData == nullptr) {
        platform::com_memory::Free(block);
        return nullptr;
    }
    *StoredTypeOf(array) = vt;
    array->cDims = 1;
    array->fFeatures = FeaturesOf(vt);
    array->cbElements = static_cast<ULONG>(elementSize);
    array->cLocks = 0;
    array->rgsabound[0] = bounds[0];
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    SAFEARRAYBOUND bound = {elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

// Refuses a locked array before anything is touched, so it stays fully usable. Otherwise the
// elements go first, since releasing them reads both the data and the descriptor.
HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr)
        return S_OK;
    if (array->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    ReleaseElements(array);
    platform::com_memory::Free(array->pvData);
    platform::com_memory::Free(BlockOf(array));
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (HRESULT refused = CheckBoundRequest(array, dim, bound); refused != S_OK)
        return refused;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (HRESULT refused = CheckBoundRequest(array, dim, bound); refused != S_OK)
        return refused;
    // The upper bound is inclusive: lower bound 5 with 3 elements gives 7, and an empty array
    // gives one less than its lower bound, such as -1 for 0.
    const SAFEARRAYBOUND& bounds = array->rgsabound[0];
    *bound = static_cast<LONG>(int64_t(bounds.lLbound) + int64_t(bounds.cElements) - 1);
    return S_OK;
}

// Each success must be paired with SafeArrayUnaccessData, or SafeArrayDestroy keeps refusing the
// array.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (array == nullptr || data == nullptr)
        return E_INVALIDARG;
    if (array->cLocks >= kMaxLocks)
        return kUnexpected;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (array == nullptr)
        return E_INVALIDARG;
    // An unmatched call is refused, as decrementing zero would wrap the unsigned count and leave
    // the array locked.
    if (array->cLocks == 0)
        return kUnexpected;
    --array->cLocks;
    return S_OK;
}

// A BSTR element is passed as the BSTR itself, a VARIANT by its address, anything else by the
// address of its value; strings and variants are copied, as on Win32.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (array == nullptr || indices == nullptr)
        return E_INVALIDARG;
    void* element = ElementAt(array, indices);
    if (element == nullptr)
        return DISP_E_BADINDEX;
    if ((array->fFeatures & FADF_BSTR) != 0) {
        // The copy is made before the old string is freed, so a failed allocation keeps the old
        // element, and the value may even be the element's own string. A null value stores a null
        // string.
        BSTR copy = value != nullptr ? CopyString(static_cast<BSTR>(value)) : nullptr;
        if (value != nullptr && copy == nullptr)
            return E_OUTOFMEMORY;
        SysFreeString(*static_cast<BSTR*>(element));
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    if (value == nullptr)
        return E_INVALIDARG;
    if ((array->fFeatures & FADF_VARIANT) != 0)
        return VariantCopy(static_cast<VARIANT*>(element), static_cast<VARIANT*>(value));
    memcpy(element, value, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr)
        return E_INVALIDARG;
    void* element = ElementAt(array, indices);
    if (element == nullptr)
        return DISP_E_BADINDEX;
    // The caller receives its own copy and must free it; a null element succeeds with a null
    // result.
    if ((array->fFeatures & FADF_BSTR) != 0) {
        BSTR source = *static_cast<BSTR*>(element);
        BSTR copy = source != nullptr ? CopyString(source) : nullptr;
        *static_cast<BSTR*>(value) = copy;
        return source != nullptr && copy == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    if ((array->fFeatures & FADF_VARIANT) != 0) {
        VARIANT* out = static_cast<VARIANT*>(value);
        // The output is treated as uninitialised, since VariantCopy would otherwise clear whatever
        // its bytes seem to hold. Anything the caller still owned there is not released.
        VariantInit(out);
        return VariantCopy(out, static_cast<VARIANT*>(element));
    }
    memcpy(value, element, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
    if (copy == nullptr)
        return E_INVALIDARG;
    *copy = nullptr;
    // A null array copies to null successfully, which VariantCopy relies on for array variants
    // with a null pointer.
    if (source == nullptr)
        return S_OK;
    VARTYPE vt = VT_EMPTY;
    HRESULT result = SafeArrayGetVartype(source, &vt);
    if (FAILED(result))
        return result;
    // The new array starts with no locks, even when the source is locked, so the cleanup below
    // cannot be refused.
    SAFEARRAY* made = SafeArrayCreate(vt, source->cDims, source->rgsabound);
    if (made == nullptr)
        return E_OUTOFMEMORY;
    result = CopyElements(source, made);
    if (FAILED(result)) {
        SafeArrayDestroy(made);
        return result;
    }
    *copy = made;
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (array == nullptr || vt == nullptr)
        return E_INVALIDARG;
    // The stored type is read only under this flag; without it, the bytes before the descriptor
    // cannot be relied on, and the ownership bits are consulted instead.
    if ((array->fFeatures & FADF_HAVEVARTYPE) != 0) {
        *vt = static_cast<VARTYPE>(*StoredTypeOf(array));
        return S_OK;
    }
    if ((array->fFeatures & FADF_BSTR) != 0) {
        *vt = VT_BSTR;
        return S_OK;
    }
    if ((array->fFeatures & FADF_VARIANT) != 0) {
        *vt = VT_VARIANT;
        return S_OK;
    }
    return DISP_E_BADVARTYPE;
}

}  // extern "C"
