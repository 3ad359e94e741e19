// The NCs one LOAD, COPY or UNLOAD line writes to, and which suffixes its command lines carry in
// the current mode.
#pragma once

#include <cstdint>

#include "channels/channel_resolution.h"
#include "joblist/command_line.h"
#include "joblist/job_line.h"
#include "joblist/program_path.h"
#include "platform/com.h"
#include "platform/stream.h"

struct CommandTargets {
    NcTargetList list;
    int16_t count;       // 0 to kMaxNcTargets
    bool machineSwitch;  // lines carry " -NC=" (with a channel argument) and never a comment
    bool ncSuffix;       // machine-switch mode and a non-empty channel argument
};

// In machine-switch mode resolves the channel argument (the NC form may cut it at a comma);
// otherwise one unnamed target. JOB_DONE, or JOB_BAD_CHANNEL when the argument cannot be resolved.
int16_t ResolveCommandTargets(char* channelArgument, CommandKind kind, CommandTargets* out);

// The core's view of a line's channel argument (upper case) by the rules of the line's command:
// a SELECT line's as the SELECT generator resolves it (ncName, of kNcNameFieldSize, and
// channelNumber filled as it fills them; machineSwitch as the run's mode), any other line's as
// ResolveCommandTargets resolves it in machine-switch mode (ncName emptied, channelNumber 0).
// Against the tables given (table null: none published); the argument is only read.
ChannelArgumentView ExplainLineChannel(CommandKind kind, const char* channelArgument,
                                       const ChannelTable* table, const ConnectionList& connections,
                                       bool machineSwitch, char* ncName, int32_t* channelNumber);

// The " -NC=%s" text of target i, or null when its lines carry none.
const char* NcSuffixOf(const CommandTargets& targets, int i);

// The NC name to address target i's listing with: empty (the local drive) outside
// machine-switch mode.
const char* ListingNcNameOf(const CommandTargets& targets, int i);

// The "#%s" text for a comment: none in machine-switch mode.
const char* CommentSuffixOf(const CommandTargets& targets, const char* comment);

// The start that LOAD/COPY and UNLOAD lines share: the targets first, then the program path.
// JOB_DONE, JOB_BAD_CHANNEL (channel argument) or JOB_BAD_ARGUMENT (program argument).
int16_t ResolveTargetsAndProgram(char* channelArgument, CommandKind kind, const char* program,
                                 char* defaultDirectory, CommandTargets* targets,
                                 ProgramPath* path);

// The text around the program path of a command line: LOAD has nothing after it, COPY " -m",
// UNLOAD nothing.
struct CommandForm {
    CommandLineKind kind;
    TextPiece head;
    TextPiece afterPath;
};

constexpr CommandForm LoadCopyFormOf(CommandKind kind) {
    if (kind == kLoadCommand)
        return {CommandLineKind::kLoad, {"JOBLIST: LOAD ", 14, true}, {"", 0, true}};
    return {CommandLineKind::kCopy, {"JOBLIST: COPY ", 14, true}, {" -m", 3, true}};
}

constexpr CommandForm UnloadForm() {
    return {CommandLineKind::kUnload, {"JOBLIST: UNLOAD ", 16, true}, {"", 0, true}};
}

// One command line per target for an explicit program; stops at the first failed write.
void WriteExplicitCommands(platform::Stream& commandFile, const CommandForm& form,
                           const ProgramPath& path, const CommandTargets& targets,
                           const char* comment);

// The start that LOAD/COPY and UNLOAD lines share: targets and program resolved, and an explicit
// program written (always without tests, else only when the service finds it on the local drive,
// whatever the targets are). JOB_DONE, JOB_BAD_CHANNEL or JOB_BAD_ARGUMENT; *listingWanted is
// true when the program is a wildcard and there is a service to list it.
int16_t StartProgramCommands(platform::Stream& commandFile, HostFileService* service,
                             CommandKind kind, const CommandForm& form, char* program,
                             char* channelArgument, char* defaultDirectory, const char* comment,
                             CommandTargets* targets, ProgramPath* path, bool* listingWanted);
