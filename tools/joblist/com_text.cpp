// Conversions for the two services that the tool offers the library.
#include "com_text.h"

namespace joblist_tool {

std::string FromWide(const OLECHAR* text) {
    std::string result;
    if (text == nullptr)
        return result;
    for (; *text != 0; ++text)
        result.push_back(*text <= 0xFF ? static_cast<char>(*text) : '?');
    return result;
}

std::u16string ToWide(const std::string& text) {
    std::u16string result;
    for (char c : text)
        result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace joblist_tool
