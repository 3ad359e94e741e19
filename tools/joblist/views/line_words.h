// A line's record in words, in one place: where it wrote to, what it wrote, or why it wrote
// nothing. The explain table, the page and the language server's hover say a line with these.
#pragma once

#include <string>

#include "analysis/line_record.h"
#include "joblist/job_line.h"

namespace joblist_tool {

// Where a line writes to: "channel 2 of NC NC1", "NC NC1", "the NC reached without a machine
// name".
std::string TargetWords(const LineTarget& target);

// What a command line asks the host to do, as a word: "load", "copy", "unload", "select".
const char* SentKindName(CommandLineKind kind);

// A command line's request in words, without its NC: "load \MPF.DIR\PART1.MPF", "select
// \MPF.DIR\PART1.MPF in channel 2, DISK".
std::string SentWords(const SentCommand& sent);

// A line that wrote nothing: "nothing", with the core's notes after it ("nothing: ...; ...").
std::string NothingWritten(const LineRecord& record);

// Why the line wrote nothing: the result that ended the run, else its notes; "(no command)" for a
// line that names no program.
std::string WhyNone(const LineRecord& record);

// The whole record in Markdown: the line, its result, its targets and program, what it writes, or
// why nothing.
std::string LineInWords(const LineRecord& record);

// The record in a few words, for the end of its line in an editor: where it writes (`writes`, the
// words "NC1, NC2" or "NC1 channel 2", with the count of lines when a wildcard writes more), why
// it writes nothing ("left out: not on the drive"), or the error that ends the run; no words for
// a line that names no program (a comment, a blank line). In the code page of the job list.
struct LineBrief {
    bool writes = false;
    std::string words;
};
LineBrief LineInBrief(const LineRecord& record);

// What a line of a command word does, in one sentence.
std::string CommandMeaning(CommandKind command);

}  // namespace joblist_tool
