// Native profile reader with the contract of GetPrivateProfileStringA / GetPrivateProfileIntA.
// Placeholder until the reader lands: every read answers with the default.
#include <string.h>

#include "common/text.h"
#include "platform/platform.h"

namespace platform {
namespace {

DWORD ReadString(const char*, const char*, const char* defaultValue, char* buffer, DWORD size,
                 const char*) {
    if (size == 0)
        return 0;
    text::CopyBounded(buffer, size, defaultValue != nullptr ? defaultValue : "");
    return static_cast<DWORD>(strlen(buffer));
}

UINT ReadInt(const char*, const char*, INT defaultValue, const char*) {
    return static_cast<UINT>(defaultValue);
}

}  // namespace

ProfileStringFunction SystemProfileString() {
    return &ReadString;
}
ProfileIntFunction SystemProfileInt() {
    return &ReadInt;
}

}  // namespace platform
