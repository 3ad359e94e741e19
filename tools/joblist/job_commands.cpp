// run, scan and check: the library's job-list entries called as the panel calls them, with the
// results reported in the words of the public header and located in the file's own lines.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "ascii.h"
#include "channels/channel_resolution.h"
#include "commands.h"
#include "file_kind.h"
#include "job_check.h"
#include "job_pieces.h"
#include "json.h"
#include "reading_warnings.h"
#include "result_codes.h"
#include "sarif.h"
#include "settings/settings.h"
#include "suggest.h"

namespace joblist_tool {
namespace {

constexpr const char* kCheckCommandFileName = "joblist-check";
constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";
constexpr size_t kDirectoryField = 128;     // the library's room for a default directory
constexpr long long kCounterRange = 65536;  // the library counts lines in 16 bits
constexpr size_t kEventWindow = 16;         // more than the lines of one step call
// check stops after so many faulty lines of one job list, or once its copies of the rest would
// exceed the larger of 1 GiB and four times the file: each faulty line costs a copy of the file.
constexpr size_t kMaxFaults = 100;
constexpr long long kCopyBudget = 1LL << 30;

bool IsLineFault(int result) {
    return result == JOB_NOT_A_COMMAND || result == JOB_BAD_ARGUMENT || result == JOB_BAD_CHANNEL;
}

bool RanToTheEnd(int result) {
    return result == JOB_END || result == JOB_END_EMPTY;
}

// 0 clean, 1 a faulty line; anything else means the job list or the CommandFile could not be
// used, which is the set-up's fault once the command line named a readable job list.
int SessionStatus(int result) {
    if (RanToTheEnd(result))
        return kExitSuccess;
    return IsLineFault(result) ? kExitFault : kExitSetup;
}

// Whether the library wrote a CommandFile in this run; after -2 or -3 whatever lies at its path
// is from an earlier run.
bool WroteCommandFile(int result) {
    return result != JOB_JOBLIST_UNOPENABLE && result != JOB_COMMANDFILE_UNOPENABLE;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A file in $TMPDIR (else /tmp, on Windows %TEMP%), removed when it goes out of scope.
class TemporaryFile {
  public:
    explicit TemporaryFile(const char* stem) {
        const char* folder = getenv("TMPDIR");
#ifdef _WIN32
        // Windows names its temporary folder in TEMP.
        if (folder == nullptr || *folder == '\0')
            folder = getenv("TEMP");
#endif
        path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + stem +
                "-XXXXXX";
        int descriptor = mkstemp(path_.data());
        stream_ = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
        if (stream_ == nullptr) {
            if (descriptor >= 0) {
                close(descriptor);
                unlink(path_.c_str());
            }
            path_.clear();
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        Close();
        if (!path_.empty())
            unlink(path_.c_str());
    }
    std::FILE* Stream() {
        return stream_;
    }
    // Closes the stream; false when a write did not reach the file.
    bool Close() {
        if (stream_ == nullptr)
            return true;
        bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        return closed;
    }
    const std::string& Path() const {
        return path_;
    }

  private:
    std::string path_;
    std::FILE* stream_ = nullptr;
};

// A job list as named on the command line: the name for messages and the file the library opens,
// a temporary copy for standard input.
struct JobListFile {
    std::string name;
    std::string path;
    std::shared_ptr<TemporaryFile> copy;
    std::string unreadable;  // why it cannot be read, when it is kept for check to report
};

bool CopyStandardInput(TemporaryFile& copy) {
    char chunk[65536];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        if (std::fwrite(chunk, 1, read, copy.Stream()) != read)
            return false;
    }
    return !std::ferror(stdin) && copy.Close();
}

// The job lists of the command line, each checked before the library is asked: a missing file,
// a directory, a FIFO or a device is a wrong argument (exit 2) with its own message. With
// keepUnreadable such a file is kept, with its reason, for the caller to report in its turn.
int OpenJobLists(Host& host, std::vector<JobListFile>& files, bool keepUnreadable = false) {
    bool standardInputTaken = false;
    for (const std::string& argument : host.options.arguments) {
        if (argument == kStandardInput) {
            if (standardInputTaken) {
                host.diagnostics.Error("standard input (-) can be read only once");
                return kExitUsage;
            }
            standardInputTaken = true;
            auto copy = std::make_shared<TemporaryFile>("joblist-stdin");
            if (copy->Path().empty() || !CopyStandardInput(*copy)) {
                host.diagnostics.Error("cannot copy standard input to a temporary file");
                return kExitSetup;
            }
            files.push_back(JobListFile{kStandardInputName, copy->Path(), copy, ""});
            continue;
        }
        std::string reason;
        if (!CheckJobListFile(argument, reason)) {
            if (keepUnreadable) {
                files.push_back(JobListFile{argument, argument, nullptr, reason});
                continue;
            }
            host.diagnostics.Error(argument + ": " + reason);
            return kExitUsage;
        }
        files.push_back(JobListFile{argument, argument, nullptr, ""});
    }
    return kExitSuccess;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CommandFileName(const Host& host, const JobListFile& jobList) {
    if (!host.options.name.empty())
        return host.options.name;
    return jobList.copy ? "stdin" : BaseName(jobList.name);
}

// A writable copy with the library's room, larger only when the caller's text is longer, so that
// the library's own length rule decides about it.
std::vector<char> WritableDirectory(const std::string& directory) {
    std::vector<char> buffer(std::max(kDirectoryField, directory.size() + 1), '\0');
    std::copy(directory.begin(), directory.end(), buffer.begin());
    return buffer;
}

// What the services answered during a session, with the library lines read by the step call
// in which each answer was given.
struct ServiceEvent {
    bool programMissing;
    std::string directory, name;  // programMissing
    std::string machine;          // otherwise
    long channel = 0;
    bool bound = true;
    long long firstLine = 0, lastLine = 0;
};

// Keeps the first kKeptWarnings answers and counts the rest, which become warnings only counted.
class EventCollector : public ServiceEvents {
  public:
    void ProgramMissing(const std::string& directory, const std::string& name) override {
        Keep(ServiceEvent{true, directory, name, "", 0, true, 0, 0});
    }
    void ChannelNotAssigned(const std::string& machine, long channel, bool bound) override {
        Keep(ServiceEvent{false, "", "", machine, channel, bound, 0, 0});
    }
    // The step call that just returned read library lines first..last.
    void StepRead(long long first, long long last) {
        for (size_t i = dated_; i < events_.size(); ++i) {
            events_[i].firstLine = first;
            events_[i].lastLine = last;
        }
        dated_ = events_.size();
    }
    const std::vector<ServiceEvent>& Events() const { return events_; }
    size_t LeftOut() const { return leftOut_; }

  private:
    void Keep(ServiceEvent event) {
        if (events_.size() < kKeptWarnings)
            events_.push_back(std::move(event));
        else
            ++leftOut_;
    }

    std::vector<ServiceEvent> events_;
    size_t leftOut_ = 0;
    size_t dated_ = 0;
};

// Installs a collector into the host for one session.
class CollectingEvents {
  public:
    CollectingEvents(Host& host, EventCollector& collector) : host_(host) {
        host_.events = &collector;
    }
    CollectingEvents(const CollectingEvents&) = delete;
    CollectingEvents& operator=(const CollectingEvents&) = delete;
    ~CollectingEvents() { host_.events = nullptr; }

  private:
    Host& host_;
};

struct SessionOutcome {
    int result;
    int libraryLine;  // the library's 16-bit counter
    long long lines;  // the same count, kept by the command, never wrapped
};

SessionOutcome InterpretJobList(Host& host, const std::string& path, int callType,
                                const std::string& name, EventCollector& collector) {
    CollectingEvents collecting(host, collector);
    std::vector<char> directory = WritableDirectory(host.options.defaultDirectory);
    int16_t line = 0;
    auto interpret = host.library.interpretJob;
    int16_t result = interpret(host.FileService(), static_cast<int16_t>(callType), 0, path.c_str(),
                               directory.data(), name.c_str(), &line);
    collector.StepRead(0, 0);
    long long lines = 0;
    while (result == JOB_DONE) {
        int16_t before = line;
        result =
            interpret(host.FileService(), JOB_CALL_STEP, static_cast<int16_t>(host.options.mode),
                      path.c_str(), directory.data(), name.c_str(), &line);
        // A step reads a few lines, so the difference taken modulo 2^16 is what it read.
        long long read =
            (static_cast<long long>(uint16_t(line)) - uint16_t(before) + kCounterRange) %
            kCounterRange;
        collector.StepRead(lines + 1, lines + read);
        lines += read;
    }
    return SessionOutcome{result, line, lines};
}

// Copies a file byte for byte; false with the reason when it cannot.
bool CopyFile(const std::string& from, const std::string& to, std::string& reason) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        reason = "cannot read " + from;
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) {
        reason = std::strerror(errno);
        return false;
    }
    out << in.rdbuf();
    out.close();
    if (out.fail() || in.bad()) {
        reason = "the copy is not complete";
        return false;
    }
    return true;
}

// Where the CommandFile stays after the run, as shown to the user: --output, else the panel's
// TempDir when the run wrote there; empty when it goes with the private folder.
std::string KeptCommandFile(const Host& host, const std::string& commandFile) {
    if (!host.options.output.empty())
        return host.options.output;
    return host.PrivateTemp() ? "" : NativePath(commandFile);
}

bool AppendsToCommandFile(int callType) {
    return callType >= JOB_CALL_APPEND_CURRENT && callType <= JOB_CALL_OPEN_MAX;
}

// With --output and an appending call type the private CommandFile starts as the kept one, so
// the run appends to it as it would to the panel's.
int SeedCommandFile(Host& host, const std::string& commandFile) {
    const std::string& output = host.options.output;
    if (output.empty() || !host.PrivateTemp() || !AppendsToCommandFile(host.options.callType) ||
        KindOf(output) != EntryKind::kFile)
        return kExitSuccess;
    std::string reason;
    if (!CopyFile(output, NativePath(commandFile), reason)) {
        host.diagnostics.Error("cannot append to " + output + ": " + reason);
        return kExitSetup;
    }
    return kExitSuccess;
}

// The CommandFile as lines, CR LF read as LF; nothing when it cannot be read.
std::optional<std::string> ReadCommandFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream raw;
    raw << file.rdbuf();
    std::string content;
    const std::string& bytes = raw.str();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n')
            content.push_back(bytes[i]);
    }
    return content;
}

// Copies the CommandFile to `out` with CR LF read as LF, a chunk at a time.
void CopyCommandFile(const std::string& path, std::FILE* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\r') {
            int next = getc(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                ungetc(next, file);
        }
        putc(c, out);
    }
    std::fclose(file);
}

std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

// The names of the channel table that a channel argument can name.
struct KnownNames {
    std::vector<std::string> sets, channels, ncs;
    NetworkNames network;  // the core's tables behind them
    bool machineSwitch = false;
};

void AddName(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

KnownNames ReadKnownNames(const Host& host) {
    NetworkNames network = ReadNetworkNames(host.options.panel, host.settings.languageFileName);
    KnownNames known;
    for (const ChannelSetInfo& set : network.sets) {
        AddName(known.sets, set.name);
        for (const ChannelInfo& channel : set.channels) {
            AddName(known.channels, channel.name);
            AddName(known.ncs, channel.ncName);
        }
    }
    for (const std::string& nc : network.connectedNcs)
        AddName(known.ncs, nc);
    known.network = std::move(network);
    known.machineSwitch = host.settings.machineSwitchMode;
    return known;
}

// What the core makes of the channel argument of a line with that command word.
struct ChannelVerdict {
    ChannelArgumentView view;
    char ncName[kNcNameFieldSize];  // of a SELECT line
    int32_t channelNumber;
};

ChannelVerdict ExplainChannel(const std::string& commandWord, const std::string& argument,
                              const NetworkNames& network, bool machineSwitch) {
    ChannelVerdict verdict{};
    std::string upper = Upper(argument);
    CommandKind kind = ClassifyCommand(commandWord.c_str());
    if (kind == kSelectCommand) {
        verdict.view = ExplainSelectChannel(upper.c_str(), network.channelTable.get(),
                                            machineSwitch, verdict.ncName, &verdict.channelNumber);
    } else {
        verdict.view = ExplainNcTargets(upper.c_str(), kind == kCopyCommand,
                                        network.channelTable.get(), network.connections);
    }
    return verdict;
}

// "did you mean" for the name in a channel argument that the library could not resolve.
std::optional<std::string> ChannelNote(const std::string& commandWord, const std::string& argument,
                                       const KnownNames& known) {
    ChannelArgumentView view =
        ExplainChannel(commandWord, argument, known.network, known.machineSwitch).view;
    if (view.form == ChannelForm::kNoEquals) {
        if (argument[0] == '*')
            return std::nullopt;
        return std::string("a channel argument is CG=SET, CH=CHANNEL, CH=NC,NUMBER, NC=NC or *");
    }
    if (view.form == ChannelForm::kNcChannel && view.fault == ChannelFault::kUnknownChannel)
        return std::string("CH=NC,NUMBER is SELECT's form; LOAD and COPY name an NC with NC=NC");
    const std::vector<std::string>* names = nullptr;
    const char* what = "";
    switch (view.fault) {
        case ChannelFault::kUnknownSet:
            names = &known.sets;
            what = "channel set";
            break;
        case ChannelFault::kUnknownChannel:
            names = &known.channels;
            what = "channel";
            break;
        case ChannelFault::kUnknownNc:
            names = &known.ncs;
            what = "NC";
            break;
        case ChannelFault::kNotAChannel:
            return std::string("SELECT takes CH=CHANNEL, CH=NC,NUMBER or no channel argument");
        default:
            return std::nullopt;
    }
    std::string name = argument.substr(view.nameOffset, view.nameLength);
    std::string nearest = SuggestionText(Suggestions(name, *names));
    if (nearest.empty())
        return std::nullopt;
    return "did you mean the " + std::string(what) + " " + nearest + "?";
}

std::vector<std::string> CommandWords() {
    return {"LOAD", "COPY", "SELECT"};
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The error for a line the library refused: at the token it refused, with the reason that the
// line text gives and a suggestion for a near name.
JobDiagnostic FaultDiagnostic(const std::string& file, const SessionOutcome& outcome,
                              const std::optional<JobPiece>& piece, const KnownNames& known,
                              const std::string& defaultDirectory) {
    JobDiagnostic diagnostic;
    diagnostic.file = file;
    diagnostic.code = ResultName(outcome.result);
    diagnostic.message = ResultMeaning(outcome.result);
    if (!piece) {
        // The file changed under the command; only the library's count is left.
        diagnostic.line = size_t(std::max(outcome.lines, 1LL));
        diagnostic.column = 1;
        return diagnostic;
    }
    diagnostic.line = piece->fileLine;
    std::vector<LineToken> tokens = LineTokens(piece->text);
    size_t offset = 0;
    if (outcome.result == JOB_NOT_A_COMMAND && !tokens.empty()) {
        diagnostic.message += ": " + Quoted(tokens[0].text);
        std::string nearest = SuggestionText(Suggestions(tokens[0].text, CommandWords()));
        if (!nearest.empty())
            diagnostic.notes.push_back("did you mean " + nearest + "?");
    } else if (outcome.result == JOB_BAD_ARGUMENT && tokens.size() == 1) {
        offset = tokens[0].offset;
        diagnostic.message += ": the command word " + Quoted(tokens[0].text) +
                              " stands alone; a program argument must follow";
    } else if (outcome.result == JOB_BAD_ARGUMENT && tokens.size() >= 2) {
        offset = tokens[1].offset;
        diagnostic.message += ": " + Quoted(tokens[1].text);
        std::string reason = ProgramArgumentReason(
            Upper(tokens[1].text), Upper(tokens[0].text) == "SELECT", defaultDirectory);
        if (!reason.empty())
            diagnostic.message += ": " + reason;
    } else if (outcome.result == JOB_BAD_CHANNEL) {
        if (tokens.size() >= 3) {
            offset = tokens[2].offset;
            diagnostic.message += ": " + Quoted(tokens[2].text);
            if (auto note = ChannelNote(tokens[0].text, tokens[2].text, known))
                diagnostic.notes.push_back(*note);
        } else if (tokens.size() == 2) {
            offset = tokens[1].offset + tokens[1].text.size();
            diagnostic.message += ": there is no channel argument";
        }
    }
    if (!tokens.empty() && offset == 0)
        offset = tokens[0].offset;
    diagnostic.column = piece->firstColumn + offset;
    if (static_cast<long long>(piece->fileLine) != outcome.libraryLine)
        diagnostic.message += " (the library's line " + std::to_string(outcome.libraryLine) + ")";
    return diagnostic;
}

// Whether a line of the step can be the one a service's answer came from, and whether it names
// that very program or channel.
struct EventFit {
    bool fits = false;
    bool names = false;
};

EventFit FitOf(const ServiceEvent& event, const std::vector<LineToken>& tokens,
               const NetworkNames& network, bool machineSwitch) {
    if (event.programMissing) {
        bool names = tokens.size() >= 2 &&
                     Upper(tokens[1].text).find(Upper(event.name)) != std::string::npos;
        return {names, names};
    }
    if (tokens.size() < 2 || ClassifyCommand(tokens[0].text.c_str()) != kSelectCommand)
        return {};
    // The NC and channel the library asked about for this line; a line whose channel it refused
    // asked nothing.
    ChannelVerdict asked = ExplainChannel(tokens[0].text, tokens.size() > 2 ? tokens[2].text : "",
                                          network, machineSwitch);
    if (asked.view.fault != ChannelFault::kNone)
        return {};
    // An NC it could not bind is not asked for a channel.
    bool same = (event.machine.empty() || Upper(asked.ncName) == Upper(event.machine)) &&
                (!event.bound || asked.channelNumber == event.channel);
    return {same, same};
}

// The warnings for what the services answered, each at the line it came from: among the lines
// of its step, the one that names the program, or the SELECT line of that channel.
void EventWarnings(const JobListFile& jobList, const EventCollector& collector,
                   const NetworkNames& network, bool machineSwitch,
                   std::vector<JobDiagnostic>& diagnostics, size_t& leftOut) {
    const std::vector<ServiceEvent>& events = collector.Events();
    leftOut += collector.LeftOut();
    if (events.empty())
        return;
    size_t kept = size_t(std::count_if(diagnostics.begin(), diagnostics.end(), [](const auto& d) {
        return d.severity == Severity::kWarning;
    }));
    std::vector<const ServiceEvent*> ordered;
    for (const ServiceEvent& event : events) {
        if (event.lastLine >= 1)
            ordered.push_back(&event);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->lastLine < b->lastLine; });
    PieceReader reader(jobList.path);
    std::deque<std::pair<long long, JobPiece>> window;  // the last lines read, numbered
    JobPiece piece;
    long long number = 0;
    std::vector<std::pair<size_t, size_t>> used;  // lines already named by an event
    for (const ServiceEvent* event : ordered) {
        while (number < event->lastLine && reader.Next(piece)) {
            window.emplace_back(++number, piece);
            if (window.size() > kEventWindow)
                window.pop_front();
        }
        std::vector<JobPiece> step;
        for (const auto& [at, candidate] : window) {
            if (at >= event->firstLine && at <= event->lastLine)
                step.push_back(candidate);
        }
        if (step.empty())
            continue;
        // The first line of the step that names it and that no earlier answer named, since the
        // library asks in line order; else the first such line that may be it; else the last
        // that fits; else the step's last line.
        const JobPiece* naming = nullptr;
        const JobPiece* fitting = nullptr;
        const JobPiece* lastFit = nullptr;
        for (const JobPiece& candidate : step) {
            EventFit fit = FitOf(*event, LineTokens(candidate.text), network, machineSwitch);
            if (!fit.fits)
                continue;
            lastFit = &candidate;
            std::pair<size_t, size_t> place{candidate.fileLine, candidate.firstColumn};
            if (std::find(used.begin(), used.end(), place) != used.end())
                continue;
            if (fit.names && naming == nullptr)
                naming = &candidate;
            if (fitting == nullptr)
                fitting = &candidate;
        }
        const JobPiece* chosen = naming != nullptr ? naming : fitting;
        if (chosen == nullptr)
            chosen = lastFit != nullptr ? lastFit : &step.back();
        used.emplace_back(chosen->fileLine, chosen->firstColumn);
        if (used.size() > kEventWindow)
            used.erase(used.begin());
        std::vector<LineToken> tokens = LineTokens(chosen->text);
        size_t token = event->programMissing ? 1 : 2;
        size_t offset = tokens.size() > token ? tokens[token].offset : 0;
        JobDiagnostic warning{jobList.name,
                              chosen->fileLine,
                              chosen->firstColumn + offset,
                              Severity::kWarning,
                              "",
                              "",
                              {}};
        std::string nc = event->machine.empty() ? "the NC reached without a machine name"
                                                : "NC " + event->machine;
        if (event->programMissing) {
            warning.code = "missing-program";
            warning.message = "program " + event->name + " is not in " + event->directory +
                              " on the drive; the library leaves the line out";
        } else if (!event->bound) {
            warning.code = "channel-not-assigned";
            warning.message =
                "no NC variable service for " + nc + "; the library leaves the SELECT line out";
        } else {
            warning.code = "channel-not-assigned";
            warning.message = "channel " + std::to_string(event->channel) + " of " + nc +
                              " is not assigned; the library leaves the SELECT line out";
        }
        bool repeated = std::any_of(diagnostics.begin(), diagnostics.end(), [&](const auto& d) {
            return d.line == warning.line && d.column == warning.column &&
                   d.message == warning.message;
        });
        if (repeated)
            continue;
        if (kept < kKeptWarnings) {
            diagnostics.push_back(warning);
            ++kept;
        } else {
            ++leftOut;
        }
    }
}

void SortByPlace(std::vector<JobDiagnostic>& diagnostics) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const auto& a, const auto& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

JsonObject DiagnosticJson(const JobDiagnostic& diagnostic) {
    JsonObject json;
    json.Add("file", diagnostic.file)
        .AddNumber("line", static_cast<long long>(diagnostic.line))
        .AddNumber("column", static_cast<long long>(diagnostic.column));
    json.Add("severity", SeverityName(diagnostic.severity)).Add("code", diagnostic.code);
    return json.Add("message", diagnostic.message).Add("notes", diagnostic.notes);
}

std::vector<JsonObject> WarningsJson(const std::vector<JobDiagnostic>& diagnostics) {
    std::vector<JsonObject> warnings;
    for (const JobDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.severity == Severity::kWarning)
            warnings.push_back(DiagnosticJson(diagnostic));
    }
    return warnings;
}

JsonObject FaultJson(const SessionOutcome& outcome, const std::optional<JobPiece>& piece,
                     const JobDiagnostic& diagnostic) {
    JsonObject fault;
    fault.AddNumber("line", outcome.lines).AddNumber("libraryLine", outcome.libraryLine);
    fault.AddNumber("result", outcome.result).Add("resultName", ResultName(outcome.result));
    fault.Add("meaning", ResultMeaning(outcome.result));
    if (piece) {
        fault.AddNumber("fileLine", static_cast<long long>(piece->fileLine))
            .AddNumber("column", static_cast<long long>(diagnostic.column))
            .Add("text", PieceLineText(*piece));
    } else {
        fault.AddNull("fileLine").AddNull("column").AddNull("text");
    }
    return fault.Add("message", diagnostic.message).Add("notes", diagnostic.notes);
}

void PrintDiagnostics(const std::vector<JobDiagnostic>& diagnostics, std::FILE* stream) {
    for (const JobDiagnostic& diagnostic : diagnostics)
        std::fputs(GccText(diagnostic).c_str(), stream);
}

// The library's line count for the end of a scan, unwrapped with the command's own count of the
// file's lines.
long long UnwrappedCount(int libraryLine, long long pieces) {
    long long low = uint16_t(libraryLine);
    long long wraps = std::max(0LL, (pieces - low + kCounterRange / 2) / kCounterRange);
    return low + wraps * kCounterRange;
}

std::string LineCount(long long count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// The CommandFile for a message: its path, or why the library formed none.
std::string CommandFileShown(const std::string& commandFile) {
    if (commandFile.empty())
        return "its path would pass " + std::to_string(kPathFieldSize - 1) + " characters";
    return ShownPath(commandFile);
}

// "FILE: N more warnings, not shown", for warnings only counted.
std::string LeftOutMessage(const std::string& name, size_t leftOut) {
    return name + ": " + std::to_string(leftOut) + " more " +
           (leftOut == 1 ? "warning" : "warnings") + ", not shown (the first " +
           std::to_string(kKeptWarnings) + " are)";
}

int ReportSession(Host& host, const char* command, const JobListFile& jobList,
                  const SessionOutcome& outcome, std::vector<JobDiagnostic> diagnostics,
                  const std::string& commandFile, const std::string& defaultDirectory,
                  size_t leftOut) {
    // The text output copies the CommandFile through; only --json holds it whole.
    std::optional<std::string> commands;
    if (host.options.json && WroteCommandFile(outcome.result))
        commands = ReadCommandFile(NativePath(commandFile));
    std::optional<JobPiece> piece;
    std::optional<JobDiagnostic> fault;
    if (IsLineFault(outcome.result)) {
        piece = PieceAt(jobList.path, outcome.lines);
        fault =
            FaultDiagnostic(jobList.name, outcome, piece, ReadKnownNames(host), defaultDirectory);
        // The library read no further than the faulty line.
        diagnostics.erase(
            std::remove_if(diagnostics.begin(), diagnostics.end(),
                           [&](const JobDiagnostic& d) { return d.line > fault->line; }),
            diagnostics.end());
        diagnostics.push_back(*fault);
    }
    SortByPlace(diagnostics);
    int status = SessionStatus(outcome.result);
    std::string failure;
    if (status == kExitSetup) {
        failure = jobList.name + ": " + ResultMeaning(outcome.result) + " (" +
                  std::to_string(outcome.result) + ")";
        if (outcome.result == JOB_COMMANDFILE_UNOPENABLE)
            failure += ": " + CommandFileShown(commandFile);
    }
    std::string kept = KeptCommandFile(host, commandFile);
    std::string reason;
    if (failure.empty() && !host.options.output.empty() && WroteCommandFile(outcome.result) &&
        !CopyFile(NativePath(commandFile), host.options.output, reason)) {
        status = kExitSetup;
        failure = "cannot keep the CommandFile at " + host.options.output + ": " + reason;
        kept.clear();
    }

    if (host.options.json) {
        if (leftOut > 0)
            host.diagnostics.Warn(LeftOutMessage(jobList.name, leftOut));
        JsonObject report = JsonReport(command);
        report.Add("jobList", jobList.name);
        report.AddNumber("result", outcome.result).Add("resultName", ResultName(outcome.result));
        report.Add("meaning", ResultMeaning(outcome.result)).AddNumber("line", outcome.lines);
        report.AddNumber("libraryLine", outcome.libraryLine);
        if (fault)
            report.Add("fault", FaultJson(outcome, piece, *fault));
        else
            report.AddNull("fault");
        report.Add("warnings", WarningsJson(diagnostics));
        if (kept.empty())
            report.AddNull("commandFile");
        else
            report.Add("commandFile", kept);
        if (commands)
            report.Add("commands", SplitLines(*commands));
        else
            report.AddNull("commands");
        report.Add("startupOutput", host.library.startupOutput);
        if (!failure.empty()) {
            report.Add("error", JsonObject().AddNumber("status", status).Add("message", failure));
        }
        std::printf("%s\n", report.Text().c_str());
        host.diagnostics.ReportPrinted();
        return status;
    }
    // SARIF takes the place of the CommandFile on stdout; the summary stays on stderr. A failure
    // is told first, so that the log holds it.
    if (host.options.format == OutputFormat::kSarif) {
        if (leftOut > 0)
            host.diagnostics.Warn(LeftOutMessage(jobList.name, leftOut));
        if (!failure.empty())
            host.diagnostics.Error(failure);
        std::printf("%s\n", SarifLog(diagnostics, status, host.diagnostics).c_str());
        host.diagnostics.ReportPrinted();
        if (!failure.empty())
            return status;
    } else if (WroteCommandFile(outcome.result)) {
        CopyCommandFile(NativePath(commandFile), stdout);
    }
    std::fflush(stdout);
    if (host.options.format != OutputFormat::kSarif) {
        PrintDiagnostics(diagnostics, stderr);
        if (leftOut > 0)
            host.diagnostics.Warn(LeftOutMessage(jobList.name, leftOut));
    }
    if (!failure.empty()) {
        host.diagnostics.Error(failure);
        return status;
    }
    if (RanToTheEnd(outcome.result)) {
        std::fprintf(stderr, "%s: %s (%d), %s\n", ControlsEscaped(jobList.name).c_str(),
                     ResultMeaning(outcome.result), outcome.result,
                     LineCount(outcome.lines).c_str());
    }
    if (!kept.empty())
        std::fprintf(stderr, "CommandFile: %s\n", ControlsEscaped(kept).c_str());
    return status;
}

bool NeedsOneJobList(const Host& host, const char* command) {
    if (host.options.arguments.size() == 1)
        return true;
    host.diagnostics.Error(std::string(command) + " takes one job list; see joblist " + command +
                           " --help");
    return false;
}

// Runs the job list through the library; after each faulty line k, again with lines 1..k made
// empty, so the library itself judges every line and counts them as before.
CheckedFile CheckJobListIn(Host& host, const JobListFile& jobList, const KnownNames& known) {
    CheckedFile checked;
    long long pieces =
        ReadingWarnings(jobList.name, jobList.path, checked.diagnostics, checked.warningsLeftOut);
    long long size = 0;
    KindOf(jobList.path, &size);
    long long budget = std::max(kCopyBudget, 4 * size), copied = 0;
    long long blanked = 0;
    while (true) {
        std::optional<TemporaryFile> rest;
        if (blanked > 0) {
            rest.emplace("joblist-check");
            if (rest->Path().empty() || !WriteContentAfter(jobList.path, blanked, rest->Stream()) ||
                !rest->Close()) {
                host.diagnostics.Error("cannot write a temporary copy of " + jobList.name);
                checked.finalResult = JOB_JOBLIST_UNOPENABLE;
                break;
            }
        }
        const std::string& path = rest ? rest->Path() : jobList.path;
        EventCollector collector;
        SessionOutcome outcome =
            InterpretJobList(host, path, kDefaultCallType, kCheckCommandFileName, collector);
        EventWarnings(jobList, collector,
                      ReadNetworkNames(host.options.panel, host.settings.languageFileName),
                      host.settings.machineSwitchMode, checked.diagnostics,
                      checked.warningsLeftOut);
        checked.finalResult = outcome.result;
        if (!IsLineFault(outcome.result))
            break;
        std::optional<JobPiece> piece = PieceAt(jobList.path, outcome.lines);
        JobDiagnostic fault =
            FaultDiagnostic(jobList.name, outcome, piece, known, host.options.defaultDirectory);
        checked.diagnostics.push_back(fault);
        checked.faultJson.push_back(FaultJson(outcome, piece, fault));
        ++checked.faults;
        // A fault at or before the blanked lines would repeat for ever; the file changed under us.
        if (!piece || outcome.lines <= blanked || outcome.lines >= pieces)
            break;
        copied += size;
        if (checked.faults == kMaxFaults || copied > budget) {
            checked.stoppedAt = "checking stopped after " + std::to_string(checked.faults) +
                                " faulty lines; the lines after line " +
                                std::to_string(piece->fileLine) + " were not checked";
            break;
        }
        blanked = outcome.lines;
    }
    SortByPlace(checked.diagnostics);
    checked.warnings = checked.diagnostics.size() - checked.faults + checked.warningsLeftOut;
    return checked;
}

std::string CheckSummary(const CheckedFile& checked) {
    std::string text = checked.faults == 0
                           ? "no faulty line"
                           : std::to_string(checked.faults) +
                                 (checked.faults == 1 ? " faulty line" : " faulty lines");
    if (checked.warnings > 0) {
        text += ", " + std::to_string(checked.warnings) +
                (checked.warnings == 1 ? " warning" : " warnings");
    }
    if (checked.warningsLeftOut > 0)
        text += " (the first " + std::to_string(kKeptWarnings) + " shown)";
    return text;
}

}  // namespace

CheckedFile CheckJobList(Host& host, const std::string& name, const std::string& path) {
    return CheckJobListIn(host, JobListFile{name, path, nullptr, ""}, ReadKnownNames(host));
}

int RunCommand(Host& host) {
    if (!NeedsOneJobList(host, "run"))
        return kExitUsage;
    std::vector<JobListFile> files;
    if (int status = OpenJobLists(host, files); status != kExitSuccess)
        return status;
    const JobListFile& jobList = files[0];
    std::string name = CommandFileName(host, jobList);
    std::string commandFile = CommandFilePath(host.settings, name);
    if (int status = SeedCommandFile(host, commandFile); status != kExitSuccess)
        return status;
    std::vector<JobDiagnostic> diagnostics;
    size_t leftOut = 0;
    ReadingWarnings(jobList.name, jobList.path, diagnostics, leftOut);
    EventCollector collector;
    SessionOutcome outcome =
        InterpretJobList(host, jobList.path, host.options.callType, name, collector);
    EventWarnings(jobList, collector,
                  ReadNetworkNames(host.options.panel, host.settings.languageFileName),
                  host.settings.machineSwitchMode, diagnostics, leftOut);
    return ReportSession(host, "run", jobList, outcome, diagnostics, commandFile,
                         host.options.defaultDirectory, leftOut);
}

int ScanCommand(Host& host) {
    if (!NeedsOneJobList(host, "scan"))
        return kExitUsage;
    if (host.options.workpiece.empty()) {
        host.diagnostics.Error("scan needs --workpiece DIR; see joblist scan --help");
        return kExitUsage;
    }
    std::vector<JobListFile> files;
    if (int status = OpenJobLists(host, files); status != kExitSuccess)
        return status;
    const JobListFile& jobList = files[0];
    std::string name = CommandFileName(host, jobList);
    std::string workpiece = host.options.workpiece;
    std::replace(workpiece.begin(), workpiece.end(), '/', '\\');
    std::vector<char> directory = WritableDirectory(workpiece);
    std::vector<JobDiagnostic> diagnostics;
    size_t leftOut = 0;
    long long pieces = ReadingWarnings(jobList.name, jobList.path, diagnostics, leftOut);
    // The scan tests neither programs nor channels, so the services have nothing to tell.
    int16_t line = 0;
    int result =
        host.library.scanJobForSelects(jobList.path.c_str(), directory.data(), name.c_str(), &line);
    long long lines = UnwrappedCount(line, pieces);
    return ReportSession(host, "scan", jobList, SessionOutcome{result, line, lines}, diagnostics,
                         CommandFilePath(host.settings, name), workpiece, leftOut);
}

int CheckCommand(Host& host) {
    if (host.options.arguments.empty()) {
        host.diagnostics.Error("check needs at least one job list; see joblist check --help");
        return kExitUsage;
    }
    std::vector<JobListFile> files;
    if (int status = OpenJobLists(host, files, true); status != kExitSuccess)
        return status;
    KnownNames known = ReadKnownNames(host);
    int status = kExitSuccess;
    std::vector<JsonObject> fileJson;
    std::vector<JobDiagnostic> all;
    std::vector<std::string> failures;
    bool sarif = host.options.format == OutputFormat::kSarif;
    for (const JobListFile& jobList : files) {
        // A job list that cannot be read is told in its turn; the others are checked all the
        // same, and the exit status says at the end that one was missing.
        if (!jobList.unreadable.empty()) {
            failures.push_back(jobList.name + ": " + jobList.unreadable);
            status = std::max(status, kExitUsage);
            if (!sarif)
                host.diagnostics.Error(failures.back());
            continue;
        }
        CheckedFile checked = CheckJobListIn(host, jobList, known);
        if (!checked.stoppedAt.empty())
            host.diagnostics.Warn(jobList.name + ": " + checked.stoppedAt);
        int fileStatus = checked.faults > 0 ? kExitFault : SessionStatus(checked.finalResult);
        if (!IsLineFault(checked.finalResult) && !RanToTheEnd(checked.finalResult)) {
            fileStatus = kExitSetup;
            std::string failure = jobList.name + ": " + ResultMeaning(checked.finalResult) + " (" +
                                  std::to_string(checked.finalResult) + ")";
            if (checked.finalResult == JOB_COMMANDFILE_UNOPENABLE)
                failure +=
                    ": " + CommandFileShown(CommandFilePath(host.settings, kCheckCommandFileName));
            failures.push_back(failure);
        }
        status = std::max(status, fileStatus);
        if (host.options.format == OutputFormat::kSarif) {
            all.insert(all.end(), checked.diagnostics.begin(), checked.diagnostics.end());
            continue;
        }
        if (host.options.json) {
            JsonObject file;
            file.Add("jobList", jobList.name).AddNumber("result", checked.finalResult);
            file.Add("resultName", ResultName(checked.finalResult))
                .Add("faults", checked.faultJson)
                .Add("warnings", WarningsJson(checked.diagnostics));
            fileJson.push_back(file);
            continue;
        }
        PrintDiagnostics(checked.diagnostics, stdout);
        std::fflush(stdout);  // each file's findings before its summary, also through a pipe
        if (fileStatus == kExitSetup)
            host.diagnostics.Error(failures.back());
        else
            std::fprintf(stderr, "%s: %s\n", ControlsEscaped(jobList.name).c_str(),
                         CheckSummary(checked).c_str());
    }
    if (sarif) {
        for (const std::string& failure : failures)
            host.diagnostics.Error(failure);
        std::printf("%s\n", SarifLog(all, status, host.diagnostics).c_str());
        host.diagnostics.ReportPrinted();
    } else if (host.options.json) {
        JsonObject report = JsonReport("check");
        report.Add("files", fileJson);
        if (!failures.empty()) {
            report.Add("error",
                       JsonObject().AddNumber("status", status).Add("message", failures[0]));
        }
        std::printf("%s\n", report.Text().c_str());
        host.diagnostics.ReportPrinted();
    }
    return status;
}

}  // namespace joblist_tool
