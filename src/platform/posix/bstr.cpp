// BSTR natively, with the Win32 layout: a 32-bit byte length, then NUL-terminated UTF-16.
#include <stdint.h>
#include <string.h>

#include "joblist_com.h"
#include "platform/posix/com_memory.h"

namespace {

// Builds a string as one com_memory block and hands out a pointer just past the length prefix, so
// measuring and freeing step back over that prefix first. SysAllocString only counts units and
// leaves the building to SysAllocStringLen. A null BSTR measures as empty and frees as a no-op.
constexpr size_t kPrefixBytes = sizeof(uint32_t);

uint32_t* PrefixOf(BSTR text) {
    return reinterpret_cast<uint32_t*>(text) - 1;
}

}  // namespace

extern "C" {

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Keeps prefix, text and terminator together within 32 bits, so the byte count fits its
    // prefix: (4294967295 - 4 - 2) / 2 allows 2147483644 units.
    if (length > (UINT32_MAX - kPrefixBytes - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    size_t bytes = size_t(length) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(
        platform::com_memory::Allocate(kPrefixBytes + bytes + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    uint32_t byteLength = static_cast<uint32_t>(bytes);
    memcpy(block, &byteLength, kPrefixBytes);
    BSTR result = reinterpret_cast<BSTR>(block + kPrefixBytes);
    if (text != nullptr) {
        memcpy(result, text, bytes);
    } else {
        memset(result, 0, bytes);
    }
    // The terminator is not counted in the prefix.
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr)
        return nullptr;
    UINT length = 0;
    while (text[length] != 0)
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text != nullptr)
        platform::com_memory::Free(PrefixOf(text));
}

UINT SysStringByteLen(BSTR text) {
    return text == nullptr ? 0 : *PrefixOf(text);
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

}  // extern "C"
