// UNLOAD command lines of an unload run: one per target NC for an explicit program, and for a
// wildcard one listing per target, each listed program taken whole.
#include <cstring>

#include "joblist/command_generators.h"
#include "joblist/command_line.h"
#include "joblist/command_targets.h"
#include "joblist/host_file_service.h"
#include "joblist/program_path.h"
#include "settings/settings.h"

namespace {

constexpr size_t kListingLineSize = 500;  // one read: at most 499 characters
constexpr const char* kUnloadHead = "JOBLIST: UNLOAD ";

void WriteExplicitUnloads(platform::Stream& commandFile, const ProgramPath& path,
                          const CommandTargets& targets, const char* comment) {
    for (int i = 0; i < targets.count; ++i) {
        CommandSuffixes suffixes;
        suffixes.ncName = NcSuffixOf(targets, i);
        suffixes.comment = CommentSuffixOf(targets, comment);
        if (!WriteProgramCommandLine(commandFile, kUnloadHead, path.directoryPart, path.filePart,
                                     "", suffixes)) {
            return;
        }
    }
}

// Cuts a listed line in place at its line feed and its first "#"; the comment is null when the
// line has none.
char* TakeListedProgram(char* line, const char** comment) {
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = '\0';
    char* hash = strchr(line, '#');
    *comment = nullptr;
    if (hash != nullptr) {
        *hash = '\0';
        *comment = hash + 1;
    }
    return line;
}

// Reads the listing of target i as it stands now.
void WriteListedUnloads(platform::Stream& commandFile, const CommandTargets& targets, int i) {
    platform::Stream listing;
    if (!listing.Open(gModuleSettings.ListingFilePath, platform::StreamMode::ReadText))
        return;
    char line[kListingLineSize];
    while (listing.ReadLine(line, sizeof line)) {
        const char* comment;
        const char* program = TakeListedProgram(line, &comment);
        // A line without a program (a blank line) would become a command without one.
        if (program[0] == '\0')
            continue;
        CommandSuffixes suffixes;
        suffixes.ncName = NcSuffixOf(targets, i);
        suffixes.comment = CommentSuffixOf(targets, comment);
        if (!(commandFile.WriteText(kUnloadHead) &&
              WriteCommandLine(commandFile, program, suffixes)))
            return;
    }
}

}  // namespace

int16_t WriteUnloadCommands(platform::Stream& commandFile, HostFileService* service,
                            CommandKind kind, char* program, char* channelArgument,
                            char* defaultDirectory, const char* comment) {
    CommandTargets targets;
    ProgramPath path;
    int16_t resolved =
        ResolveTargetsAndProgram(channelArgument, kind, program, defaultDirectory, &targets, &path);
    if (resolved != JOB_DONE)
        return resolved;

    if (strchr(program, '*') == nullptr) {
        if (ExplicitProgramWanted(service, path))
            WriteExplicitUnloads(commandFile, path, targets, comment);
        return JOB_DONE;
    }

    if (service == nullptr)
        return JOB_DONE;
    for (int i = 0; i < targets.count; ++i) {
        // A target whose request could not be made gets no lines: a listing still on disk
        // belongs to another request.
        if (!RequestProgramListing(service, path.directoryPart, ListingNcNameOf(targets, i),
                                   path.filePart, JOB_LIST_FLAGS_UNLOAD)) {
            continue;
        }
        WriteListedUnloads(commandFile, targets, i);
    }
    return JOB_DONE;
}
