/*
 * Converts between 8-bit strings and wide COM texts one unit at a time, without any code page, and
 * takes the first text out of a BSTR array. FromWide and FirstItem both end in AppendNarrow, which
 * treats null as empty text.
 */
#include "host/com_values.h"

namespace joblist_tool {

void AppendNarrow(std::string& out, const OLECHAR* text) {
    if (text == nullptr)
        return;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    size_t at = out.size();
    out.resize(at + length);
    for (size_t i = 0; i < length; ++i)
        out[at + i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
}

std::string FromWide(const OLECHAR* text) {
    std::string result;
    AppendNarrow(result, text);
    return result;
}

std::u16string ToWide(const std::string& text) {
    std::u16string result;
    // The unsigned step prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : text)
        result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return result;
}

std::optional<std::string> FirstItem(const ComFunctions& com, const VARIANT& items) {
    if (items.vt != (VT_ARRAY | VT_BSTR) || items.parray == nullptr ||
        items.parray->rgsabound[0].cElements == 0) {
        return std::nullopt;
    }
    void* data = nullptr;
    if (FAILED(com.safeArrayAccessData(items.parray, &data)))
        return std::nullopt;
    // Copied while the array is locked, as the pointer is only valid until the unaccess call.
    std::string path = FromWide(static_cast<BSTR*>(data)[0]);
    com.safeArrayUnaccessData(items.parray);
    return path;
}

}  // namespace joblist_tool
