// Text between the tool's 8-bit strings and the library's UTF-16 BSTRs.
#pragma once

#include <string>

#include "joblist.h"

namespace joblist_tool {

// Code units up to 0xFF become the byte of that value, others '?': the drive's names and the NC
// variable paths are plain ASCII.
std::string FromWide(const OLECHAR* text);
std::u16string ToWide(const std::string& text);

}  // namespace joblist_tool
