// LOAD and COPY command lines: one per target NC for an explicit program, and for a wildcard one
// per target for every program that the host file service lists.
#include <cstring>

#include "joblist/command_generators.h"
#include "joblist/command_targets.h"
#include "joblist/host_file_service.h"
#include "joblist/listing.h"
#include "joblist/program_path.h"

int16_t WriteLoadCopyCommands(platform::Stream& commandFile, HostFileService* service,
                              CommandKind kind, char* program, char* channelArgument,
                              char* defaultDirectory, const char* comment) {
    CommandTargets targets;
    ProgramPath path;
    int16_t resolved =
        ResolveTargetsAndProgram(channelArgument, kind, program, defaultDirectory, &targets, &path);
    if (resolved != JOB_DONE)
        return resolved;
    CommandForm form = LoadCopyFormOf(kind);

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
    WriteListedCommands(commandFile, form, ListedLineForm::kServiceTailCut, targets, 0,
                        targets.count);
    return JOB_DONE;
}
