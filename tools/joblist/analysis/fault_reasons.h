// Why the library refused a line, in words the library's own rules give: the error of a faulty line
// at the token it refused, with a suggestion for a near name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/job_pieces.h"
#include "analysis/session_outcome.h"
#include "host/panel.h"

namespace joblist_tool {

struct Host;

// The names of the channel table that a channel argument can name.
struct KnownNames {
    std::vector<std::string> sets, channels, ncs;
    NetworkNames network;  // the core's tables behind them
    bool machineSwitch = false;
};

KnownNames ReadKnownNames(const Host& host);

// A line the library refused: its result, where it stands and the error that says why.
struct FaultyLine {
    int result = 0;
    int libraryLine = 0;            // the library's 16-bit counter
    long long line = 0;             // the same count, never wrapped
    std::optional<JobPiece> piece;  // null when it cannot be found again
    JobDiagnostic diagnostic;
};

// The error for the line that ended the session at `outcome`: at the token the library refused,
// with the reason the line's text gives and a suggestion for a near name. Without the piece (the
// file changed under the command) only the library's count is left.
JobDiagnostic FaultDiagnostic(const std::string& file, const SessionOutcome& outcome,
                              const std::optional<JobPiece>& piece, const KnownNames& known,
                              const std::string& defaultDirectory);

// The core's reason why a program argument (already in upper case) is refused with that default
// directory, in words; empty when no rule refuses it.
std::string ProgramArgumentReason(const std::string& argument, bool isSelect,
                                  const std::string& defaultDirectory);

}  // namespace joblist_tool
