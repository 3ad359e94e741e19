// What a session of the library ended with, and what that result means for the run: a faulty
// line, the end of the job list, or a job list or CommandFile that could not be used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/invocation.h"
#include "joblist.h"

namespace joblist_tool {

struct SessionOutcome {
    int result = 0;
    int libraryLine = 0;  // the library's 16-bit counter
    long long lines = 0;  // the same count, kept by the command, never wrapped
};

// Asked between step calls, where a line ends, whether the run is no longer wanted (the language
// server's check of a text that a newer one replaces): true ends it there.
using Abandoned = std::function<bool()>;

// The library counts lines in 16 bits.
constexpr long long kCounterRange = 65536;

// One session as the panel drives the library: the open call with the call type, then step calls
// in the mode while they return JOB_DONE. `interpret` is the loaded library's InterpretJob or the
// core's own; the lines are counted from its 16-bit counter, a step's difference taken modulo
// 2^16, as a step reads a few lines. When `abandoned` says so the session is closed with a close
// call and ends JOB_CLOSED, as a panel closes one it no longer wants.
template <typename Interpret>
SessionOutcome StepThrough(Interpret interpret, HostFileService* service, int callType, int mode,
                           const char* path, char* directory, const char* name,
                           const Abandoned& abandoned = {}) {
    int16_t line = 0;
    int16_t result =
        interpret(service, static_cast<int16_t>(callType), 0, path, directory, name, &line);
    long long lines = 0;
    while (result == JOB_DONE) {
        if (abandoned && abandoned()) {
            interpret(service, JOB_CALL_CLOSE_MIN, 0, path, directory, name, &line);
            return SessionOutcome{JOB_CLOSED, line, lines};
        }
        int16_t before = line;
        result = interpret(service, JOB_CALL_STEP, static_cast<int16_t>(mode), path, directory,
                           name, &line);
        lines += (static_cast<long long>(uint16_t(line)) - uint16_t(before) + kCounterRange) %
                 kCounterRange;
    }
    return SessionOutcome{result, line, lines};
}

// The library refused the line: not a command, a bad argument, or a channel it cannot resolve.
bool IsLineFault(int result);
bool RanToTheEnd(int result);
// 0 clean, 1 a faulty line; anything else means the job list or the CommandFile could not be
// used, which is the set-up's fault once the command line named a readable job list.
int SessionStatus(int result);
// What a check reported of one job list, by severity (warnings only counted among them).
struct FindingCounts {
    size_t errors = 0;
    size_t warnings = 0;
    size_t notes = 0;
};

// The exit status of one job list of a check: 3 when the library could not use the job list or
// the CommandFile, else 1 when a finding at least as severe as `failOn` was reported, else 0.
int CheckStatus(int finalResult, const FindingCounts& found, FailOn failOn);

// A job list of a check that cannot be read is a wrong argument; it is told in its turn, and the
// others are checked all the same.
constexpr int kUnreadableJobListStatus = kExitUsage;
// The exit status of a check: the highest of its job lists'.
inline int CheckEndStatus(int sofar, int jobList) {
    return jobList > sofar ? jobList : sofar;
}

// Whether the library wrote a CommandFile in this run; after -2 or -3 whatever lies at its path
// is from an earlier run.
bool WroteCommandFile(int result);

// The library's line count for the end of a scan, unwrapped with the command's own count of the
// file's lines.
long long UnwrappedCount(int libraryLine, long long pieces);

// The CommandFile for a message: its path, or why the library formed none.
std::string CommandFileShown(const std::string& commandFile);

}  // namespace joblist_tool
