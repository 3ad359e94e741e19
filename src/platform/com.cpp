// Conversions between the library's ANSI texts and COM strings, shared by both builds.
#include "platform/com.h"

#include "platform/platform.h"

namespace platform {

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
