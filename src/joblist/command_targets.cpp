// Targets and suffix rules shared by the LOAD/COPY and UNLOAD generators.
#include "joblist/command_targets.h"

#include <cstring>

#include "joblist.h"
#include "joblist/host_file_service.h"
#include "joblist/job_observer.h"
#include "settings/settings.h"

namespace {

// Only a COPY line reaches every connected NC with a lone "*".
bool StarNamesConnected(CommandKind kind) {
    return kind == kCopyCommand;
}

}  // namespace

// The kind matters only for the lone "*". Callers may read the list's first entry after any
// JOB_DONE outside machine-switch mode, because it is emptied before the mode is tested.
int16_t ResolveCommandTargets(char* channelArgument, CommandKind kind, CommandTargets* out) {
    out->list.entries[0][0] = '\0';
    out->list.count = 0;
    out->machineSwitch = MachineSwitchOn();
    out->ncSuffix = false;
    if (!out->machineSwitch) {
        // One target with an empty name: the loop over the targets then writes exactly one command
        // line, without " -NC=".
        out->count = 1;
        if (channelArgument[0] != '\0')
            ObserveNote(LineNote::kChannelArgumentNotRead);
        return JOB_DONE;
    }
    // The count is brought into 0 to 21 before it is stored: 25 would become 21 and -3 would
    // become 0, so loops over it stay inside the entries.
    int16_t count = 0;
    if (ResolveNcTargets(channelArgument, StarNamesConnected(kind), &out->list, &count) != JOB_DONE)
        return JOB_BAD_CHANNEL;
    // The list holds kMaxNcTargets entries whatever count says.
    out->count = count < 0 ? 0 : (count > kMaxNcTargets ? kMaxNcTargets : count);
    // Tested after the call above, which may have cut the argument at a comma; only the first
    // character counts, so "A,B" cut to "A" still gives the suffix.
    out->ncSuffix = channelArgument[0] != '\0';
    return JOB_DONE;
}

ChannelArgumentView ExplainLineChannel(CommandKind kind, const char* channelArgument,
                                       const ChannelTable* table, const ConnectionList& connections,
                                       bool machineSwitch, char* ncName, int32_t* channelNumber) {
    if (kind == kSelectCommand)
        return ExplainSelectChannel(channelArgument, table, machineSwitch, ncName, channelNumber);
    // Both outputs are set here because only the SELECT branch hands them on to be filled.
    ncName[0] = '\0';
    *channelNumber = 0;
    return ExplainNcTargets(channelArgument, StarNamesConnected(kind), table, connections);
}

// The result points into targets, so it must not outlive them; i must be below targets.count.
const char* NcSuffixOf(const CommandTargets& targets, int i) {
    return targets.ncSuffix ? targets.list.entries[i] : nullptr;
}

// Tests the mode, not ncSuffix: with an empty channel argument in machine-switch mode the entry
// still names the NC to list, while the command lines carry no suffix.
const char* ListingNcNameOf(const CommandTargets& targets, int i) {
    return targets.machineSwitch ? targets.list.entries[i] : "";
}

const char* CommentSuffixOf(const CommandTargets& targets, const char* comment) {
    return targets.machineSwitch ? nullptr : comment;
}

int16_t ResolveTargetsAndProgram(char* channelArgument, CommandKind kind, const char* program,
                                 char* defaultDirectory, CommandTargets* targets,
                                 ProgramPath* path) {
    // Channel before program: a line with both arguments bad reports JOB_BAD_CHANNEL, and the
    // observer sees the targets even when the program then fails.
    if (ResolveCommandTargets(channelArgument, kind, targets) != JOB_DONE)
        return JOB_BAD_CHANNEL;
    if (gJobObserver != nullptr)
        gJobObserver->NcTargets(targets->list, targets->count, targets->machineSwitch);
    if (ResolveProgramPath(program, defaultDirectory, path) != JOB_DONE)
        return JOB_BAD_ARGUMENT;
    if (gJobObserver != nullptr)
        gJobObserver->ProgramResolved(*path);
    return JOB_DONE;
}

void WriteExplicitCommands(platform::Stream& commandFile, const CommandForm& form,
                           const ProgramPath& path, const CommandTargets& targets,
                           const char* comment) {
    // A count of 0 writes nothing; a count of 3 repeats the same path on three lines that differ
    // only in their NC name.
    for (int i = 0; i < targets.count; ++i) {
        CommandSuffixes suffixes;
        suffixes.ncName = NcSuffixOf(targets, i);
        suffixes.comment = CommentSuffixOf(targets, comment);
        if (!WriteProgramCommandLine(commandFile, form.kind, form.head, DirectoryPieceOf(path),
                                     FilePieceOf(path), form.afterPath, suffixes)) {
            return;
        }
    }
}

// The kind steers only how targets are resolved; the words written come from form.
int16_t StartProgramCommands(platform::Stream& commandFile, HostFileService* service,
                             CommandKind kind, const CommandForm& form, char* program,
                             char* channelArgument, char* defaultDirectory, const char* comment,
                             CommandTargets* targets, ProgramPath* path, bool* listingWanted) {
    *listingWanted = false;
    int16_t resolved =
        ResolveTargetsAndProgram(channelArgument, kind, program, defaultDirectory, targets, path);
    if (resolved != JOB_DONE)
        return resolved;
    // Nothing is written for a wildcard; targets and path stay filled for the caller's listing.
    if (HoldsWildcard(program)) {
        *listingWanted = service != nullptr;
        if (service == nullptr)
            ObserveNote(LineNote::kNoFileService);
        return JOB_DONE;
    }
    // A nonzero setting short-circuits the test, so the service is not asked at all. A program not
    // found still ends in JOB_DONE, with a note and no line.
    if (gModuleSettings.SkipExistenceCheck != 0 ||
        ProgramExists(service, path->directoryPart, path->filePart)) {
        WriteExplicitCommands(commandFile, form, *path, *targets, comment);
    } else {
        ObserveNote(LineNote::kProgramNotFound);
    }
    return JOB_DONE;
}
