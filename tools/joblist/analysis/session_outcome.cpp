/*
 * Sorts the library's result codes into a faulty line, a finished run and everything else, and
 * derives exit statuses from that split. It also restores wrapped line counts and words a
 * CommandFile's path for messages.
 */
#include "analysis/session_outcome.h"

#include <algorithm>

#include "common/field_sizes.h"
#include "host/invocation.h"
#include "host/panel.h"
#include "joblist.h"

namespace joblist_tool {

bool IsLineFault(int result) {
    return result == JOB_NOT_A_COMMAND || result == JOB_BAD_ARGUMENT || result == JOB_BAD_CHANNEL;
}

bool RanToTheEnd(int result) {
    return result == JOB_END || result == JOB_END_EMPTY;
}

int SessionStatus(int result) {
    if (RanToTheEnd(result))
        return kExitSuccess;
    return IsLineFault(result) ? kExitFault : kExitSetup;
}

int CheckStatus(int finalResult, const FindingCounts& found, FailOn failOn) {
    // Tested before the counts, so an unusable job list gives the set-up status whatever findings
    // it had.
    if (!IsLineFault(finalResult) && !RanToTheEnd(finalResult))
        return kExitSetup;
    bool fails = found.errors > 0 || (failOn != FailOn::kError && found.warnings > 0) ||
                 (failOn == FailOn::kNote && found.notes > 0);
    return fails ? kExitFault : kExitSuccess;
}

bool WroteCommandFile(int result) {
    return result != JOB_JOBLIST_UNOPENABLE && result != JOB_COMMANDFILE_UNOPENABLE;
}

long long UnwrappedCount(int libraryLine, long long pieces) {
    long long low = uint16_t(libraryLine);
    // Rounds to the nearest whole number of wraps, so the two counts may differ slightly: 4464
    // with 70000 pieces gives (65536 + 32768) / 65536 = 1 wrap, hence 70000.
    long long wraps = std::max(0LL, (pieces - low + kCounterRange / 2) / kCounterRange);
    return low + wraps * kCounterRange;
}

std::string CommandFileShown(const std::string& commandFile) {
    if (commandFile.empty())
        return "its path would pass " + std::to_string(kPathFieldSize - 1) + " characters";
    return ShownPath(commandFile);
}

}  // namespace joblist_tool
