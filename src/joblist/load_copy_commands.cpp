// LOAD and COPY command lines: one per target NC for an explicit program, and for a wildcard one
// per target for every program that the host file service lists.
#include "joblist/command_generators.h"
#include "joblist/command_targets.h"
#include "joblist/host_file_service.h"
#include "joblist/job_observer.h"
#include "joblist/listing.h"

int16_t WriteLoadCopyCommands(platform::Stream& commandFile, HostFileService* service,
                              CommandKind kind, char* program, char* channelArgument,
                              char* defaultDirectory, const char* comment) {
    CommandForm form = LoadCopyFormOf(kind);
    CommandTargets targets;
    ProgramPath path;
    bool listingWanted;
    int16_t started =
        StartProgramCommands(commandFile, service, kind, form, program, channelArgument,
                             defaultDirectory, comment, &targets, &path, &listingWanted);
    if (started != JOB_DONE || !listingWanted)
        return started;
    // The listing always addresses the local drive, whatever the targets are.
    if (RequestProgramListing(service, path.directoryPart, "", path.filePart,
                              JOB_LIST_FLAGS_LOAD)) {
        WriteListedCommands(commandFile, form, ListedLineForm::kServiceTailCut, targets, 0,
                            targets.count);
    } else {
        ObserveNote(LineNote::kListingNotRequested);
    }
    return JOB_DONE;
}
