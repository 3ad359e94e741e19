// The recorded run: the command's own core started on the run's profile files and driven as the
// panel drives the library, with an observer that gathers each line's record from the core's
// reports and the services' answers between the line's read and its result.
#include "analysis.h"

#include <algorithm>

#include "joblist.h"
#include "joblist/job_session.h"
#include "joblist/select_scan.h"
#include "panel.h"
#include "settings/settings.h"

namespace joblist_tool {
namespace {

constexpr size_t kDirectoryField = 128;  // the library's room for a default directory

// The records of one run: a line is opened by its read and handed on with its result. The
// pieces of the job list are read along, one for each line the library reads, so that each
// record knows its place in the file.
class Recorder final : public JobObserver, public ServiceEvents {
  public:
    Recorder(const std::string& jobListPath, LineSink& sink) : pieces_(jobListPath), sink_(sink) {}

    long long Lines() const { return count_; }

    void LineRead(int16_t, const char* line) override {
        record_ = LineRecord{};
        record_.line = ++count_;
        if (!pieces_.Next(record_.piece))  // the file changed under the run: the read is all
            record_.piece = JobPiece{line, 0, 1};
        open_ = true;
    }
    void NcTargets(const NcTargetList& list, int count, bool machineSwitch) override {
        record_.resolved = true;
        record_.machineSwitch = machineSwitch;
        for (int i = 0; i < count; ++i)
            record_.targets.push_back(LineTarget{machineSwitch ? list.entries[i] : "", -1});
    }
    void SelectChannel(const char* ncName, int32_t channelNumber) override {
        record_.resolved = true;
        record_.machineSwitch = MachineSwitchOn();
        record_.targets.push_back(LineTarget{ncName, channelNumber});
    }
    void ProgramResolved(const ProgramPath& path) override {
        record_.path.assign(path.directoryPart, path.directoryLength);
        record_.path += '\\';
        record_.path.append(path.filePart, path.fileLength);
    }
    void Note(LineNote note) override { record_.notes.push_back(note); }
    void CommandLineWritten(const char* text, size_t length) override {
        record_.commands.emplace_back(text, length);
    }
    void LineDone(int16_t result) override {
        record_.result = result;
        open_ = false;
        sink_.Line(record_);
    }
    void Asked(const char* service, const std::string& question,
               const std::string& answer) override {
        if (open_)
            record_.questions.push_back(ServiceQuestion{service, question, answer});
    }

  private:
    PieceReader pieces_;
    LineSink& sink_;
    LineRecord record_;
    long long count_ = 0;
    bool open_ = false;
};

// The observer installed for the length of one run, and the services' listener with it.
class Observing {
  public:
    Observing(Host& host, Recorder& recorder) : host_(host), saved_(host.events) {
        gJobObserver = &recorder;
        host_.events = &recorder;
    }
    Observing(const Observing&) = delete;
    Observing& operator=(const Observing&) = delete;
    ~Observing() {
        gJobObserver = nullptr;
        host_.events = saved_;
    }

  private:
    Host& host_;
    ServiceEvents* saved_;
};

int RunSession(Host& host, const CoreRunRequest& request, char* directory, int16_t& line) {
    HostFileService* service = host.FileService();
    const char* path = request.jobListPath.c_str();
    const char* name = request.name.c_str();
    if (request.scan)
        return RunSelectScan(path, directory, name, &line);
    int16_t result = RunInterpretJob(service, static_cast<int16_t>(request.callType), 0, path,
                                     directory, name, &line);
    while (result == JOB_DONE) {
        result = RunInterpretJob(service, JOB_CALL_STEP, static_cast<int16_t>(request.mode), path,
                                 directory, name, &line);
    }
    return result;
}

}  // namespace

bool LineRecord::Has(LineNote note) const {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

void KeptLines::Line(const LineRecord& record) {
    if (lines.size() < kKeptLines)
        lines.push_back(record);
    else
        ++leftOut;
}

std::vector<char> WritableDirectory(const std::string& directory) {
    std::vector<char> buffer(std::max(kDirectoryField, directory.size() + 1), '\0');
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
    } else if (host.PrivateTemp()) {
        profileFolder = host.privateTemp->ProfileFolder();
    }
    if (!OfferNcVariablesToCore(host, error))
        return false;
    std::vector<char> directory = WritableDirectory(request.directory);
    Recorder recorder(request.placesPath.empty() ? request.jobListPath : request.placesPath, sink);
    int16_t line = 0;
    {
        StartedCore core(profileFolder);
        Observing observing(host, recorder);
        out.result = RunSession(host, request, directory.data(), line);
    }
    out.libraryLine = line;
    out.lines = recorder.Lines();
    out.commandFile.clear();
    if (out.result != JOB_JOBLIST_UNOPENABLE && out.result != JOB_COMMANDFILE_UNOPENABLE) {
        std::string path = CommandFilePath(settings, request.name);
        if (!path.empty())
            out.commandFile = NativePath(path);
    }
    return true;
}

}  // namespace joblist_tool
