// UNLOAD command lines of an unload run: one per target NC for an explicit program, and for a
// wildcard one listing per target, each listed program taken whole.
#include "joblist/command_generators.h"
#include "joblist/command_targets.h"
#include "joblist/host_file_service.h"
#include "joblist/job_observer.h"
#include "joblist/listing.h"

int16_t WriteUnloadCommands(platform::Stream& commandFile, HostFileService* service,
                            CommandKind kind, char* program, char* channelArgument,
                            char* defaultDirectory, const char* comment) {
    CommandTargets targets;
    ProgramPath path;
    bool listingWanted;
    int16_t started =
        StartProgramCommands(commandFile, service, kind, UnloadForm(), program, channelArgument,
                             defaultDirectory, comment, &targets, &path, &listingWanted);
    if (started != JOB_DONE || !listingWanted)
        return started;
    for (int i = 0; i < targets.count; ++i) {
        // A target whose request could not be made gets no lines: a listing still on disk
        // belongs to another request.
        if (RequestProgramListing(service, path.directoryPart, ListingNcNameOf(targets, i),
                                  path.filePart, JOB_LIST_FLAGS_UNLOAD)) {
            WriteListedCommands(commandFile, UnloadForm(), ListedLineForm::kWhole, targets, i,
                                i + 1);
        } else {
            ObserveNote(LineNote::kListingNotRequested);
        }
    }
    return JOB_DONE;
}
