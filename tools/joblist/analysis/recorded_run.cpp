// The recorded run: the command's own core started on the run's profile files and driven as the
// panel drives the library, with an observer that gathers each line's record from the core's
// reports and the services' answers between the line's read and its result.
#include "analysis/recorded_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/line_recorder.h"
#include "analysis/session_outcome.h"
#include "common/field_sizes.h"
#include "host/core_binds.h"
#include "host/host.h"
#include "joblist.h"
#include "joblist/job_session.h"
#include "joblist/select_scan.h"
#include "settings/settings.h"

namespace joblist_tool {
namespace {

// The observer installed for the length of one run, and the services' listener with it when the
// records carry what the services were asked.
class Observing {
  public:
    Observing(Host& host, LineRecorder& recorder, bool questions) {
        gJobObserver = &recorder;
        if (questions)
            listening_.emplace(host.recorder, recorder);
    }
    Observing(const Observing&) = delete;
    Observing& operator=(const Observing&) = delete;
    ~Observing() { gJobObserver = nullptr; }

  private:
    std::optional<ServiceRecorder::Listening> listening_;
};

int RunSession(Host& host, const CoreRunRequest& request, char* directory, int16_t& line) {
    const char* path = request.jobListPath.c_str();
    const char* name = request.name.c_str();
    if (request.scan)
        return RunSelectScan(path, directory, name, &line);
    SessionOutcome outcome = StepThrough(&RunInterpretJob, host.FileService(), request.callType,
                                         request.mode, path, directory, name, request.abandoned);
    line = int16_t(outcome.libraryLine);
    return outcome.result;
}

}  // namespace

std::vector<char> WritableDirectory(const std::string& directory) {
    // The room the library reads of a default directory, or of a scan's workpiece directory.
    constexpr size_t kRoom = size_t(std::max(kDirectoryPartSize, kPathFieldSize));
    std::vector<char> buffer(std::max(kRoom, directory.size() + 1), '\0');
    std::copy(directory.begin(), directory.end(), buffer.begin());
    return buffer;
}

bool RunRecordedCore(Host& host, const CoreRunRequest& request, LineSink& sink, CoreOutcome& out,
                     std::string& error) {
    if (request.ownFolder && !host.coreTemp) {
        auto folder = std::make_unique<PrivateTempDir>();
        if (!folder->Create(host.options.panel, host.settings.languageFileName, error))
            return false;
        host.coreTemp = std::move(folder);
    }
    PanelSettings settings = host.settings;
    std::string profileFolder = host.options.panel;
    if (request.ownFolder) {
        settings.tempDirectory = host.coreTemp->TempDirectory();
        profileFolder = host.coreTemp->ProfileFolder();
        // A provider that answers TempDir itself would have the core write the library's
        // CommandFile a second time.
        std::string answered = host.options.provider.empty()
                                   ? settings.tempDirectory
                                   : ReadPanelSettings(profileFolder).tempDirectory;
        if (answered != settings.tempDirectory) {
            error = "the profile provider answers TempDir " + answered +
                    ", where the library wrote: the command's own core does not run there again";
            return false;
        }
    } else if (host.privateTemp) {
        profileFolder = host.privateTemp->ProfileFolder();
    }
    if (!OfferNcVariablesToCore(host, error))
        return false;
    std::vector<char> directory = WritableDirectory(request.directory);
    LineRecorder recorder(request.commandTexts, sink, request.blankedLines, request.first);
    int16_t line = 0;
    {
        StartedCore core(profileFolder);
        Observing observing(host, recorder, request.questions);
        RememberingBindFailures binds(!host.OffersNcVariables());
        out.result = RunSession(host, request, directory.data(), line);
    }
    out.libraryLine = line;
    out.lines = recorder.Lines();
    out.next = recorder.Next();
    out.commandFile.clear();
    if (out.result != JOB_JOBLIST_UNOPENABLE && out.result != JOB_COMMANDFILE_UNOPENABLE) {
        std::string path = CommandFilePath(settings, request.name);
        if (!path.empty())
            out.commandFile = NativePath(path);
    }
    return true;
}

}  // namespace joblist_tool
