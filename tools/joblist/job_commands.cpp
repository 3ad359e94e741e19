// run, scan and check: the library's job-list entries called as the panel calls them, with the
// results reported in the words of the public header and located in the file's own lines.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "analysis.h"
#include "ascii.h"
#include "channels/channel_resolution.h"
#include "commands.h"
#include "file_kind.h"
#include "job_check.h"
#include "job_pieces.h"
#include "line_warnings.h"
#include "reading_warnings.h"
#include "reporters.h"
#include "result_codes.h"
#include "settings/settings.h"
#include "startup_folder.h"
#include "suggest.h"
#include "warning_table.h"

namespace joblist_tool {
namespace {

constexpr const char* kCheckCommandFileName = "joblist-check";
constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";
constexpr long long kCounterRange = 65536;  // the library counts lines in 16 bits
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

// A file in the process's private folder, removed when it goes out of scope, and with the folder
// when a signal ends the run.
class TemporaryFile {
  public:
    explicit TemporaryFile(const char* stem) {
        std::string error;
        std::string folder = ProcessFolder(error);
        if (folder.empty())
            return;
        path_ = folder + "/" + stem + "-XXXXXX";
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
    std::FILE* Stream() { return stream_; }
    // Closes the stream; false when a write did not reach the file.
    bool Close() {
        if (stream_ == nullptr)
            return true;
        bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        return closed;
    }
    const std::string& Path() const { return path_; }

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
            auto copy = std::make_shared<TemporaryFile>("stdin");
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

struct SessionOutcome {
    int result;
    int libraryLine;  // the library's 16-bit counter
    long long lines;  // the same count, kept by the command, never wrapped
};

SessionOutcome InterpretJobList(Host& host, const std::string& path, int callType,
                                const std::string& name) {
    std::vector<char> directory = WritableDirectory(host.options.defaultDirectory);
    int16_t line = 0;
    auto interpret = host.library.interpretJob;
    int16_t result = interpret(host.FileService(), static_cast<int16_t>(callType), 0, path.c_str(),
                               directory.data(), name.c_str(), &line);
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

// "did you mean" for the name in a channel argument that the library could not resolve.
std::optional<std::string> ChannelNote(const std::string& commandWord, const std::string& argument,
                                       const KnownNames& known) {
    ChannelArgumentView view = LineChannelView(ClassifyCommand(commandWord.c_str()), argument,
                                               known.network.channelTable.get(),
                                               &known.network.connections, known.machineSwitch);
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
    std::vector<std::string> words;
    for (const CommandWord& command : kCommandWords)
        words.push_back(command.word);
    return words;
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
            ToUpperAscii(tokens[1].text), ClassifyCommand(tokens[0].text.c_str()) == kSelectCommand,
            defaultDirectory);
        if (!reason.empty())
            diagnostic.message += ": " + reason;
    } else if (outcome.result == JOB_BAD_CHANNEL) {
        if (tokens.size() >= 3) {
            offset = tokens[2].offset;
            diagnostic.message += ": " + Quoted(tokens[2].text);
            if (auto note = ChannelNote(tokens[0].text, tokens[2].text, known))
                diagnostic.notes.push_back(*note);
        } else if (tokens.size() == 2) {
            offset = tokens[1].end;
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

void SortByPlace(std::vector<JobDiagnostic>& diagnostics) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const auto& a, const auto& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

// The library's line count for the end of a scan, unwrapped with the command's own count of the
// file's lines.
long long UnwrappedCount(int libraryLine, long long pieces) {
    long long low = uint16_t(libraryLine);
    long long wraps = std::max(0LL, (pieces - low + kCounterRange / 2) / kCounterRange);
    return low + wraps * kCounterRange;
}

// The CommandFile for a message: its path, or why the library formed none.
std::string CommandFileShown(const std::string& commandFile) {
    if (commandFile.empty())
        return "its path would pass " + std::to_string(kPathFieldSize - 1) + " characters";
    return ShownPath(commandFile);
}

// Whether a view shows the lines of the analysis.
bool ShowsLines(const Host& host) {
    return host.options.json || host.options.explain || host.options.format == OutputFormat::kHtml;
}

// check's own look at each line past the blanked ones (its later runs read them again): the
// reading warnings of its piece, and the line kept for a view.
class CheckedLines : public LineSink {
  public:
    CheckedLines(ReadingChecks& reading, KeptLines* kept, long long after)
        : reading_(reading), kept_(kept), after_(after) {}
    void Line(const LineRecord& record) override {
        if (record.line <= after_)
            return;
        reading_.Piece(record.piece, record.line);
        if (kept_ != nullptr)
            kept_->Line(record);
    }

  private:
    ReadingChecks& reading_;
    KeptLines* kept_;
    long long after_;
};

// The core's run of the same job list, with its warnings and, for a view, its lines.
struct RecordedRun {
    bool made = false;
    CoreOutcome core;
    std::vector<JobDiagnostic> warnings;
    size_t leftOut = 0;
    KeptLines lines;
    size_t unboundSelects = 0;  // SELECT lines left out for want of an NC variable service
    size_t commandLines = 0;
    // The scan: the SELECT lines of other directories, the first of them and their directories.
    size_t otherWorkpiece = 0;
    std::optional<LineRecord> firstOther;
    std::vector<std::string> otherDirectories;
};

// Counts what the records tell beyond the warnings of single lines.
class RunTally : public LineSink {
  public:
    explicit RunTally(RecordedRun& run, LineSink* next) : run_(run), next_(next) {}
    void Line(const LineRecord& record) override {
        if (record.Has(LineNote::kNoNcVariableService))
            ++run_.unboundSelects;
        run_.commandLines += record.commandLines;
        if (record.Has(LineNote::kOtherWorkpiece)) {
            if (run_.otherWorkpiece++ == 0)
                run_.firstOther = record;
            std::string directory = record.path.substr(0, record.path.rfind('\\'));
            auto& seen = run_.otherDirectories;
            if (seen.size() < 3 && std::find(seen.begin(), seen.end(), directory) == seen.end())
                seen.push_back(directory);
        }
        if (next_ != nullptr)
            next_->Line(record);
    }

  private:
    RecordedRun& run_;
    LineSink* next_;
};

// The warnings counted against the kept ones: all but the errors.
size_t KeptWarnings(const std::vector<JobDiagnostic>& diagnostics) {
    return size_t(std::count_if(diagnostics.begin(), diagnostics.end(),
                                [](const auto& d) { return d.severity != Severity::kError; }));
}

// Runs the core on the request; the records go to `keep` as well, when given. `again`: the library
// ran the same job list just before, and its services said what they had to say.
void RecordRun(Host& host, const JobListFile& jobList, const CoreRunRequest& request,
               size_t warningsBefore, RecordedRun& run, LineSink* keep, bool again) {
    RunTally tally(run, keep);
    LineWarnings warnings(jobList.name, run.warnings, warningsBefore, run.leftOut, &tally);
    std::string error;
    host.diagnostics.Mute(again);
    run.made = RunRecordedCore(host, request, warnings, run.core, error);
    host.diagnostics.Mute(false);
    if (!run.made)
        host.diagnostics.Warn("no analysis of the lines: " + error);
}

// Whether `shorter` is the end of `longer`, byte for byte.
bool FileEndsWith(const std::string& longer, const std::string& shorter) {
    long long longSize = 0, shortSize = 0;
    if (KindOf(longer, &longSize) != EntryKind::kFile ||
        KindOf(shorter, &shortSize) != EntryKind::kFile || shortSize > longSize)
        return false;
    std::ifstream a(longer, std::ios::binary), b(shorter, std::ios::binary);
    a.seekg(longSize - shortSize);
    char x[65536], y[65536];
    while (a && b) {
        a.read(x, sizeof x);
        b.read(y, sizeof y);
        if (a.gcount() != b.gcount() || std::memcmp(x, y, size_t(a.gcount())) != 0)
            return false;
    }
    return a.eof() && b.eof();
}

// The analysis holds only when the core ran as the loaded library did: same result, same lines,
// the same command lines written.
bool AgreesWithLibrary(Host& host, const RecordedRun& run, const SessionOutcome& outcome,
                       const std::string& commandFile) {
    if (!run.made)
        return false;
    bool same = run.core.result == outcome.result && run.core.lines == outcome.lines &&
                FileEndsWith(NativePath(commandFile), run.core.commandFile);
    if (!same) {
        host.diagnostics.Warn(
            "no analysis of the lines: the loaded library ran otherwise than the command's own "
            "core (" +
            std::to_string(outcome.result) + " after " + LineCount(outcome.lines) + " against " +
            std::to_string(run.core.result) + " after " + LineCount(run.core.lines) + ")");
    }
    return same;
}

// Once for the run, before the lines' own warnings: every SELECT line is left out.
void WarnUnboundSelects(Host& host, const RecordedRun& run) {
    if (run.unboundSelects == 0)
        return;
    std::string lines = run.unboundSelects == 1
                            ? "1 SELECT line"
                            : std::to_string(run.unboundSelects) + " SELECT lines";
    host.diagnostics.Warn(
        "the panel tests channels (IgnoreMissingProgramAndChan) and no NC variable service "
        "answers for their NCs (--nc-variables): the library leaves " +
        lines + " out");
}

int ReportSession(Host& host, const char* command, const JobListFile& jobList,
                  const SessionOutcome& outcome, std::vector<JobDiagnostic> diagnostics,
                  const std::string& commandFile, const std::string& defaultDirectory,
                  size_t leftOut, const RecordedRun* recorded) {
    SessionReport report;
    report.command = command;
    report.jobList = jobList.name;
    report.result = outcome.result;
    report.libraryLine = outcome.libraryLine;
    report.lines = outcome.lines;
    if (IsLineFault(outcome.result)) {
        FaultyLine fault{outcome.result,
                         outcome.libraryLine,
                         outcome.lines,
                         PieceAt(jobList.path, outcome.lines),
                         {}};
        fault.diagnostic = FaultDiagnostic(jobList.name, outcome, fault.piece, ReadKnownNames(host),
                                           defaultDirectory);
        // The library read no further than the faulty line.
        size_t faultLine = fault.diagnostic.line;
        diagnostics.erase(
            std::remove_if(diagnostics.begin(), diagnostics.end(),
                           [&](const JobDiagnostic& d) { return d.line > faultLine; }),
            diagnostics.end());
        diagnostics.push_back(fault.diagnostic);
        report.fault = std::move(fault);
    }
    SortByPlace(diagnostics);
    report.diagnostics = std::move(diagnostics);
    report.leftOut = leftOut;
    report.status = SessionStatus(outcome.result);
    if (report.status == kExitSetup) {
        report.failure = jobList.name + ": " + ResultMeaning(outcome.result) + " (" +
                         std::to_string(outcome.result) + ")";
        if (outcome.result == JOB_COMMANDFILE_UNOPENABLE)
            report.failure += ": " + CommandFileShown(commandFile);
    }
    report.kept = KeptCommandFile(host, commandFile);
    std::string reason;
    if (report.failure.empty() && !host.options.output.empty() &&
        WroteCommandFile(outcome.result) &&
        !CopyFile(NativePath(commandFile), host.options.output, reason)) {
        report.status = kExitSetup;
        report.failure = "cannot keep the CommandFile at " + host.options.output + ": " + reason;
        report.kept.clear();
    }
    if (WroteCommandFile(outcome.result))
        report.commandFile = NativePath(commandFile);
    report.analysis = recorded != nullptr ? &recorded->lines : nullptr;
    return MakeReporter(host.options)->Session(host, report);
}

// The scan wrote nothing, and it had SELECT lines: none of them is of the workpiece directory.
void WarnNoWorkpieceMatch(const JobListFile& jobList, const std::string& workpiece,
                          RecordedRun& run) {
    if (run.commandLines != 0 || !run.firstOther)
        return;
    std::string named;
    for (const std::string& directory : run.otherDirectories)
        named += (named.empty() ? "" : ", ") + directory;
    const LineRecord& first = *run.firstOther;
    JobLineTokens tokens;
    LocateJobLineTokens(first.piece.text.c_str(), &tokens);
    JobDiagnostic warning = WarningAt(
        Warning::kNoWorkpieceMatch, jobList.name,
        first.piece.fileLine != 0 ? first.piece.fileLine : size_t(first.line),
        first.piece.firstColumn + (tokens.count > 1 ? tokens.offsets[1] : 0), {workpiece});
    warning.notes.push_back(WarningMessage(Warning::kWorkpieceNamed, {named}));
    run.warnings.push_back(std::move(warning));
}

// Reports the library's run with the analysis of the core's run of the same job list, when the
// two agree.
int ReportRecorded(Host& host, const char* command, const JobListFile& jobList,
                   const SessionOutcome& outcome, std::vector<JobDiagnostic> diagnostics,
                   const std::string& commandFile, const CoreRunRequest& request, size_t leftOut) {
    RecordedRun run;
    const RecordedRun* shown = nullptr;
    if (WroteCommandFile(outcome.result)) {
        RecordRun(host, jobList, request, KeptWarnings(diagnostics), run,
                  ShowsLines(host) ? &run.lines : nullptr, true);
        if (AgreesWithLibrary(host, run, outcome, commandFile)) {
            WarnUnboundSelects(host, run);
            if (request.scan)
                WarnNoWorkpieceMatch(jobList, request.directory, run);
            leftOut += run.leftOut;
            diagnostics.insert(diagnostics.end(), run.warnings.begin(), run.warnings.end());
            shown = &run;
        }
    }
    return ReportSession(host, command, jobList, outcome, diagnostics, commandFile,
                         request.directory, leftOut, shown);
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
    size_t unboundSelects = 0;
    // The reading checks look at the lines as the runs read them: the file is read once.
    ReadingChecks reading(jobList.name, checked.diagnostics, checked.warningsLeftOut);
    long long size = 0;
    KindOf(jobList.path, &size);
    long long budget = std::max(kCopyBudget, 4 * size), copied = 0;
    long long blanked = 0;
    LinePlace next;  // where the line after the blanked ones stands
    while (true) {
        std::optional<TemporaryFile> rest;
        if (blanked > 0) {
            rest.emplace("check");
            if (rest->Path().empty() || !WriteContentAfter(jobList.path, blanked, rest->Stream()) ||
                !rest->Close()) {
                host.diagnostics.Error("cannot write a temporary copy of " + jobList.name);
                checked.finalResult = JOB_JOBLIST_UNOPENABLE;
                break;
            }
        }
        const std::string& path = rest ? rest->Path() : jobList.path;
        CoreRunRequest request;
        request.jobListPath = path;
        request.blankedLines = blanked;
        request.first = next;
        request.name = kCheckCommandFileName;
        request.callType = kDefaultCallType;
        request.mode = host.options.mode;
        request.directory = host.options.defaultDirectory;
        request.commandTexts = ShowsLines(host);
        RecordedRun run;
        CheckedLines lines(reading, ShowsLines(host) ? &checked.lines : nullptr, blanked);
        RecordRun(host, jobList, request, KeptWarnings(checked.diagnostics), run, &lines, false);
        if (!run.made) {
            checked.finalResult = JOB_COMMANDFILE_UNOPENABLE;
            break;
        }
        unboundSelects += run.unboundSelects;
        checked.warningsLeftOut += run.leftOut;
        checked.diagnostics.insert(checked.diagnostics.end(), run.warnings.begin(),
                                   run.warnings.end());
        next = run.core.next;
        SessionOutcome outcome{run.core.result, run.core.libraryLine, run.core.lines};
        checked.finalResult = outcome.result;
        if (!IsLineFault(outcome.result))
            break;
        std::optional<JobPiece> piece = PieceAt(jobList.path, outcome.lines);
        JobDiagnostic fault =
            FaultDiagnostic(jobList.name, outcome, piece, known, host.options.defaultDirectory);
        checked.diagnostics.push_back(fault);
        checked.faultyLines.push_back(
            FaultyLine{outcome.result, outcome.libraryLine, outcome.lines, piece, fault});
        ++checked.faults;
        // A fault at or before the blanked lines would repeat for ever; the file changed under us.
        if (!piece || outcome.lines <= blanked || !PieceAt(jobList.path, outcome.lines + 1))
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
    if (unboundSelects > 0) {
        RecordedRun total;
        total.unboundSelects = unboundSelects;
        WarnUnboundSelects(host, total);
    }
    SortByPlace(checked.diagnostics);
    checked.warnings =
        size_t(std::count_if(checked.diagnostics.begin(), checked.diagnostics.end(),
                             [](const auto& d) { return d.severity == Severity::kWarning; })) +
        checked.warningsLeftOut;
    return checked;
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
    SessionOutcome outcome = InterpretJobList(host, jobList.path, host.options.callType, name);
    CoreRunRequest request;
    request.jobListPath = jobList.path;
    request.name = name;
    request.callType = host.options.callType;
    request.mode = host.options.mode;
    request.directory = host.options.defaultDirectory;
    request.ownFolder = true;
    return ReportRecorded(host, "run", jobList, outcome, diagnostics, commandFile, request,
                          leftOut);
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
    CoreRunRequest request;
    request.jobListPath = jobList.path;
    request.name = name;
    request.scan = true;
    request.directory = workpiece;
    request.ownFolder = true;
    return ReportRecorded(host, "scan", jobList, SessionOutcome{result, line, lines}, diagnostics,
                          CommandFilePath(host.settings, name), request, leftOut);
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
    std::unique_ptr<Reporter> reporter = MakeReporter(host.options);
    std::vector<std::string> names;
    for (const JobListFile& jobList : files)
        names.push_back(jobList.name);
    reporter->CheckBegin(host, names);
    int status = kExitSuccess;
    std::vector<std::string> failures;
    for (const JobListFile& jobList : files) {
        // A job list that cannot be read is told in its turn; the others are checked all the
        // same, and the exit status says at the end that one was missing.
        if (!jobList.unreadable.empty()) {
            failures.push_back(jobList.name + ": " + jobList.unreadable);
            status = std::max(status, kExitUsage);
            reporter->CheckFile(host, {jobList.name, nullptr, kExitUsage, failures.back()});
            continue;
        }
        CheckedFile checked = CheckJobListIn(host, jobList, known);
        if (!checked.stoppedAt.empty())
            host.diagnostics.Warn(jobList.name + ": " + checked.stoppedAt);
        int fileStatus = checked.faults > 0 ? kExitFault : SessionStatus(checked.finalResult);
        std::string failure;
        if (!IsLineFault(checked.finalResult) && !RanToTheEnd(checked.finalResult)) {
            fileStatus = kExitSetup;
            failure = jobList.name + ": " + ResultMeaning(checked.finalResult) + " (" +
                      std::to_string(checked.finalResult) + ")";
            if (checked.finalResult == JOB_COMMANDFILE_UNOPENABLE)
                failure +=
                    ": " + CommandFileShown(CommandFilePath(host.settings, kCheckCommandFileName));
            failures.push_back(failure);
        }
        status = std::max(status, fileStatus);
        reporter->CheckFile(host, {jobList.name, &checked, fileStatus, failure});
    }
    reporter->CheckEnd(host, status, failures);
    return status;
}

}  // namespace joblist_tool
