// UNLOAD command lines of an unload run: one per target NC for an explicit program, and for a
// wildcard one listing per target, each listed program taken whole.
#include <cstring>

#include "joblist/command_generators.h"
#include "joblist/command_targets.h"
#include "joblist/host_file_service.h"
#include "joblist/listing.h"
#include "joblist/program_path.h"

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
            WriteExplicitCommands(commandFile, UnloadForm(), path, targets, comment);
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
        WriteListedCommands(commandFile, UnloadForm(), ListedLineForm::kWhole, targets, i, i + 1);
    }
    return JOB_DONE;
}
