// A line's record in words: what it wrote and to where, or why it wrote nothing. The explain table,
// the page and the language server's hover say a line with these.
#pragma once

#include <string>

#include "analysis/line_record.h"

namespace joblist_tool {

// Why the line wrote nothing: the result that ended the run, else the core's notes.
std::string WhyNone(const LineRecord& record);

// "NC1, channel 2": where a line writes to.
std::string TargetText(const LineTarget& target);

// The whole record in Markdown: the line, its result, its targets and program, what it writes, or
// why nothing.
std::string LineInWords(const LineRecord& record);

}  // namespace joblist_tool
