// Conversions between the library's ANSI texts and COM strings, and the binding by display name,
// shared by both builds.
#include "platform/com.h"

#include "platform/platform.h"

namespace platform {
namespace {

ObjectBinder gBinderInFront = nullptr;

}  // namespace

void PutBinderInFront(ObjectBinder binder) {
    gBinderInFront = binder;
}

HRESULT BindObject(LPCOLESTR displayName, REFIID iid, void** object) {
    if (gBinderInFront != nullptr)
        return gBinderInFront(displayName, iid, object);
    return CoGetObject(displayName, nullptr, iid, object);
}

UniqueBstr BstrFromAnsi(const char* ansi) {
    size_t units = WideLength(ansi);
    UniqueBstr result(SysAllocStringLen(nullptr, static_cast<UINT>(units)));
    if (!result)
        return result;
    if (AnsiToWide(ansi, result.get(), units + 1) < 0)
        result.reset();
    return result;
}

}  // namespace platform
