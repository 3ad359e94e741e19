// SELECT command lines: one channel of one NC, one program, optionally tested before writing.
#include <cstring>

#include "channels/channel_resolution.h"
#include "common/text.h"
#include "joblist/command_generators.h"
#include "joblist/command_line.h"
#include "joblist/host_file_service.h"
#include "joblist/job_observer.h"
#include "joblist/job_session.h"
#include "joblist/program_path.h"
#include "ncvar/nc_variable_client.h"

namespace {

bool TestsRequested() {
    return gModuleSettings.SkipExistenceCheck == 0 && gModuleSettings.VariableClient != nullptr;
}

// The channel first, then the program; the program is not asked about for a missing channel.
bool PassesTests(HostFileService* service, const char* ncName, int32_t channelNumber,
                 const ProgramPath& program) {
    platform::UniqueBstr machine = platform::BstrFromAnsi(ncName);
    // Without its name the check would ask the default NC about another NC's channel.
    if (!machine && ncName[0] != '\0')
        return false;
    int16_t channel = static_cast<int16_t>(channelNumber);
    NcVariableClient& client = *gModuleSettings.VariableClient;
    if (client.IsChannelAssigned(channel, machine.get()) == 0) {
        ObserveNote(client.Service ? LineNote::kChannelNotAssigned
                                   : LineNote::kNoNcVariableService);
        return false;
    }
    if (!ProgramExists(service, program.directoryPart, program.filePart)) {
        ObserveNote(LineNote::kProgramNotFound);
        return false;
    }
    return true;
}

}  // namespace

int16_t WriteSelectCommand(platform::Stream& commandFile, HostFileService* service, char* program,
                           char* channelArgument, char* defaultDirectory, const char* extraArgument,
                           const char* comment) {
    char ncName[kNcNameFieldSize] = "";
    int32_t channelNumber = 0;
    if (ResolveSelectChannel(channelArgument, ncName, &channelNumber) != JOB_DONE)
        return JOB_BAD_CHANNEL;
    if (gJobObserver != nullptr)
        gJobObserver->SelectChannel(ncName, channelNumber);
    if (HoldsWildcard(program))
        return JOB_BAD_ARGUMENT;
    ProgramPath path;
    if (ResolveProgramPath(program, defaultDirectory, &path) != JOB_DONE)
        return JOB_BAD_ARGUMENT;
    if (gJobObserver != nullptr)
        gJobObserver->ProgramResolved(path);
    bool disk = text::EqualsIgnoreCase(extraArgument, kDiskArgument);
    if (!disk && extraArgument[0] != '\0')
        ObserveNote(LineNote::kExtraArgumentNotDisk);
    if (TestsRequested() && !PassesTests(service, ncName, channelNumber, path))
        return JOB_DONE;

    bool machineSwitch = MachineSwitchOn();
    CommandSuffixes suffixes;
    suffixes.ncName = machineSwitch && ncName[0] != '\0' ? ncName : nullptr;
    suffixes.disk = disk;
    suffixes.comment = machineSwitch ? nullptr : comment;
    // A failed write shows in the stream's error state, which the session turns into its result.
    WriteSelectCommandLine(commandFile, channelNumber, DirectoryPieceOf(path), FilePieceOf(path),
                           suffixes);
    return JOB_DONE;
}
