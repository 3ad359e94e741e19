// Conversions for the two services that the tool offers the library.
#include "com_text.h"

namespace joblist_tool {

std::string FromWide(const OLECHAR* text) {
    std::string result;
    if (text == nullptr)
        return result;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    result.resize(length);
    for (size_t i = 0; i < length; ++i)
        result[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    return result;
}

std::u16string ToWide(const std::string& text) {
    std::u16string result;
    for (char c : text)
        result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace joblist_tool
