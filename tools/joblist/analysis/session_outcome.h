// What a session of the library ended with, and what that result means for the run: a faulty
// line, the end of the job list, or a job list or CommandFile that could not be used.
#pragma once

#include <cstdint>
#include <string>

namespace joblist_tool {

struct SessionOutcome {
    int result = 0;
    int libraryLine = 0;  // the library's 16-bit counter
    long long lines = 0;  // the same count, kept by the command, never wrapped
};

// The library counts lines in 16 bits.
constexpr long long kCounterRange = 65536;

// The library refused the line: not a command, a bad argument, or a channel it cannot resolve.
bool IsLineFault(int result);
bool RanToTheEnd(int result);
// 0 clean, 1 a faulty line; anything else means the job list or the CommandFile could not be
// used, which is the set-up's fault once the command line named a readable job list.
int SessionStatus(int result);
// Whether the library wrote a CommandFile in this run; after -2 or -3 whatever lies at its path
// is from an earlier run.
bool WroteCommandFile(int result);

// The library's line count for the end of a scan, unwrapped with the command's own count of the
// file's lines.
long long UnwrappedCount(int libraryLine, long long pieces);

// The CommandFile for a message: its path, or why the library formed none.
std::string CommandFileShown(const std::string& commandFile);

}  // namespace joblist_tool
