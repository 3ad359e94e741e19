// LOAD and COPY command lines: one per target NC for an explicit program, and for a wildcard one
// per target for every program that the host file service lists.
#include <cstring>

#include "joblist/command_generators.h"
#include "joblist/command_line.h"
#include "joblist/command_targets.h"
#include "joblist/host_file_service.h"
#include "joblist/job_line.h"
#include "joblist/program_path.h"
#include "settings/settings.h"

namespace {

constexpr size_t kListingLineSize = 500;  // one read: at most 499 characters

// The text around the program path: LOAD has nothing after it, COPY " -m".
struct CommandForm {
    const char* head;
    const char* afterPath;
};

CommandForm FormOf(int16_t kind) {
    if (kind == kLoadCommand)
        return {"JOBLIST: LOAD ", ""};
    return {"JOBLIST: COPY ", " -m"};
}

void WriteExplicitCommands(platform::Stream& commandFile, const CommandForm& form,
                           const ProgramPath& path, const CommandTargets& targets,
                           const char* comment) {
    for (int i = 0; i < targets.count; ++i) {
        CommandSuffixes suffixes;
        suffixes.ncName = NcSuffixOf(targets, i);
        suffixes.comment = CommentSuffixOf(targets, comment);
        if (!WriteProgramCommandLine(commandFile, form.head, path.directoryPart, path.filePart,
                                     form.afterPath, suffixes)) {
            return;
        }
    }
}

void RemoveLineFeed(char* text) {
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
}

// Cuts a listed line in place into its program path and its comment (null when it has none):
// the comment starts after the first "#", and the tail of the path from its last "-" on (with
// one blank before it) is the service's own information.
char* TakeListedProgram(char* line, const char** comment) {
    char* hash = strchr(line, '#');
    *comment = nullptr;
    if (hash != nullptr) {
        *hash = '\0';
        *comment = hash + 1;
        RemoveLineFeed(hash + 1);
    } else {
        RemoveLineFeed(line);
    }
    char* dash = strrchr(line, '-');
    if (dash != nullptr) {
        *dash = '\0';
        if (dash != line && dash[-1] == ' ')
            dash[-1] = '\0';
    }
    return line;
}

bool NamesJobFile(const char* path) {
    return strstr(path, ".job") != nullptr || strstr(path, ".JOB") != nullptr;
}

bool WriteListedCommand(platform::Stream& commandFile, const CommandForm& form, const char* program,
                        const CommandSuffixes& suffixes) {
    return commandFile.WriteText(form.head) && commandFile.WriteText(program) &&
           WriteCommandLine(commandFile, form.afterPath, suffixes);
}

void WriteListedCommands(platform::Stream& commandFile, const CommandForm& form,
                         const CommandTargets& targets) {
    platform::Stream listing;
    if (!listing.Open(gModuleSettings.ListingFilePath, platform::StreamMode::ReadText))
        return;
    char line[kListingLineSize];
    while (listing.ReadLine(line, sizeof line)) {
        const char* comment;
        const char* program = TakeListedProgram(line, &comment);
        // A line without a program (a blank line) would become a command without one.
        if (program[0] == '\0' || NamesJobFile(program))
            continue;
        for (int i = 0; i < targets.count; ++i) {
            CommandSuffixes suffixes;
            suffixes.ncName = NcSuffixOf(targets, i);
            suffixes.comment = CommentSuffixOf(targets, comment);
            if (!WriteListedCommand(commandFile, form, program, suffixes))
                return;
        }
    }
}

}  // namespace

int16_t WriteLoadCopyCommands(platform::Stream& commandFile, HostFileService* service,
                              CommandKind kind, char* program, char* channelArgument,
                              char* defaultDirectory, const char* comment) {
    CommandTargets targets;
    ProgramPath path;
    int16_t resolved =
        ResolveTargetsAndProgram(channelArgument, kind, program, defaultDirectory, &targets, &path);
    if (resolved != JOB_DONE)
        return resolved;
    CommandForm form = FormOf(kind);

    if (strchr(program, '*') == nullptr) {
        if (ExplicitProgramWanted(service, path))
            WriteExplicitCommands(commandFile, form, path, targets, comment);
        return JOB_DONE;
    }

    if (service == nullptr)
        return JOB_DONE;
    // The listing always addresses the local drive, whatever the targets are.
    if (!RequestProgramListing(service, path.directoryPart, "", path.filePart,
                               JOB_LIST_FLAGS_LOAD)) {
        return JOB_DONE;
    }
    WriteListedCommands(commandFile, form, targets);
    return JOB_DONE;
}
