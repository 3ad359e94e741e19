// Every warning and note of the command on a job list, in one table as a compiler keeps its
// diagnostics: the id the code names it by, the code users see (a SARIF rule's id), its severity,
// what it is about (the rule's description) and its message, whose %0, %1, ... are the
// arguments of the one place that gives it. A number the library sets (a limit) is never written
// into the texts: it is the core's constant, which both texts take as their first argument.
#pragma once

#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "common/field_sizes.h"
#include "support/messages.h"

namespace joblist_tool {

enum class Warning {
    kMissingProgram,
    kChannelNotAssigned,
    kNoNcVariableService,
    kNoFileService,
    kListingNotRequested,
    kNothingListed,
    kLiteralCharacter,  // a note to kMissingProgram
    kFourthTokenIgnored,
    kFourthTokenNotDisk,
    kTextAfterTokens,
    kChannelNotRead,
    kNoWorkpieceMatch,
    kWorkpieceNamed,  // a note to kNoWorkpieceMatch
    kByteOrderMark,
    kNulByte,
    kLongLine,
    kLoneCr,
};

struct WarningKind {
    Warning id;
    const char* code;
    Severity severity;
    const char* description;
    const char* message;
    // The core's limit that both texts name as %0, the arguments of the place that gives the
    // warning then following from %1; 0 when they name none.
    size_t limit = 0;
};

inline constexpr WarningKind kWarningKinds[] = {
    {Warning::kMissingProgram, "missing-program", Severity::kWarning,
     "the program is not on the drive; the library leaves the line out",
     "program %0 is not in %1 on the drive; the library leaves the line out"},
    {Warning::kChannelNotAssigned, "channel-not-assigned", Severity::kWarning,
     "the channel is not assigned on its NC; the library leaves the SELECT line out",
     "channel %0 of %1 is not assigned; the library leaves the SELECT line out"},
    {Warning::kNoNcVariableService, "no-nc-variable-service", Severity::kWarning,
     "no NC variable service answers for the NC; the library leaves the SELECT line out",
     "no NC variable service for %0; the library leaves the SELECT line out"},
    {Warning::kNoFileService, "no-file-service", Severity::kWarning,
     "a wildcard without the program drive to list it: the line writes nothing",
     "no program drive (--drive) lists the wildcard; the line writes nothing"},
    {Warning::kListingNotRequested, "nothing-listed", Severity::kWarning,
     "a wildcard or folder that matches no program: the line writes nothing", "%0"},
    {Warning::kNothingListed, "nothing-listed", Severity::kWarning,
     "a wildcard or folder that matches no program: the line writes nothing",
     "no program on the drive matches %0; the line writes nothing"},
    {Warning::kLiteralCharacter, "literal-character", Severity::kNote,
     "only * is a wildcard; ? and the like are characters of the name",
     "only '%0' is a wildcard; '%1' is a character of the name"},
    {Warning::kFourthTokenIgnored, "ignored-argument", Severity::kWarning,
     "a token the library does not read", "'%0' is left out: %1"},
    {Warning::kFourthTokenNotDisk, "ignored-argument", Severity::kWarning,
     "a token the library does not read", "'%0' is left out: %1"},
    {Warning::kTextAfterTokens, "ignored-argument", Severity::kWarning,
     "a token the library does not read", "'%0' is left out: %1"},
    {Warning::kChannelNotRead, "channel-not-read", Severity::kNote,
     "machine-switch mode is off: the channel argument is not read", "%0"},
    {Warning::kNoWorkpieceMatch, "no-workpiece-match", Severity::kWarning,
     "the scan's workpiece directory matches no SELECT line",
     "no SELECT line is of the workpiece directory %0; the scan writes nothing"},
    {Warning::kWorkpieceNamed, "no-workpiece-match", Severity::kNote,
     "the scan's workpiece directory matches no SELECT line",
     "the SELECT lines name %0; --workpiece takes one of them as it stands, with its leading "
     "backslash"},
    {Warning::kByteOrderMark, "byte-order-mark", Severity::kWarning,
     "a UTF-8 byte-order mark becomes part of the first command word",
     "a UTF-8 byte-order mark before the first command word; the library reads it as part of the "
     "word"},
    {Warning::kNulByte, "nul-byte", Severity::kWarning,
     "a NUL byte ends the line's text for the library",
     "a NUL byte; the library reads the line only up to here"},
    {Warning::kLongLine, "long-line", Severity::kWarning,
     "a line over %0 characters is read in pieces, each taken as a line",
     "the line has %1 characters; the library reads at most %0 at a time and takes each piece "
     "as a line of its own (its lines %2 to %3)",
     kJobLineReadLimit},
    {Warning::kLoneCr, "cr-line-ends", Severity::kWarning,
     "lines ended by CR alone are one line for the library",
     "a CR without a line feed: the library ends lines at line feeds only, so the text on both "
     "sides of it is one line (the library's line %0)"},
};

// The table holds each id at its own place.
constexpr bool InIdOrder() {
    for (size_t i = 0; i < sizeof kWarningKinds / sizeof kWarningKinds[0]; ++i) {
        if (static_cast<size_t>(kWarningKinds[i].id) != i)
            return false;
    }
    return true;
}
static_assert(InIdOrder(), "kWarningKinds must list the warnings in the order of their ids");

const WarningKind& KindOf(Warning id);

// The message of the warning with its arguments put in (after its limit, when it names one).
std::string WarningMessage(Warning id, const std::vector<std::string>& arguments = {});
// What the warning is about, with its limit put in.
std::string WarningDescription(Warning id);

// The diagnostic of the warning at that place (its end the same column).
JobDiagnostic WarningAt(Warning id, const std::string& file, size_t line, size_t column,
                        const std::vector<std::string>& arguments = {});

}  // namespace joblist_tool
