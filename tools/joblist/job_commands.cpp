// run, scan and check: the library's job-list entries called as the panel calls them, with the
// results reported in the words of the public header.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "commands.h"
#include "job_pieces.h"
#include "json.h"
#include "result_codes.h"

namespace joblist_tool {
namespace {

constexpr const char* kCheckCommandFileName = "joblist-check";
constexpr size_t kDirectoryField = 128;  // the library's room for a default directory

struct SessionOutcome {
    int result;
    int line;
};

bool IsLineFault(int result) {
    return result == JOB_NOT_A_COMMAND || result == JOB_BAD_ARGUMENT || result == JOB_BAD_CHANNEL;
}

bool RanToTheEnd(int result) {
    return result == JOB_END || result == JOB_END_EMPTY;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CommandFileName(const Host& host, const std::string& jobList) {
    return host.options.name.empty() ? BaseName(jobList) : host.options.name;
}

// A writable copy with the library's room, larger only when the caller's text is longer, so that
// the library's own length rule decides about it.
std::vector<char> WritableDirectory(const std::string& directory) {
    std::vector<char> buffer(std::max(kDirectoryField, directory.size() + 1), '\0');
    std::copy(directory.begin(), directory.end(), buffer.begin());
    return buffer;
}

SessionOutcome InterpretJobList(Host& host, const std::string& jobList, int callType,
                                const std::string& name) {
    std::vector<char> directory = WritableDirectory(host.options.defaultDirectory);
    int16_t line = 0;
    auto interpret = host.library.interpretJob;
    int16_t result = interpret(host.FileService(), static_cast<int16_t>(callType), 0,
                               jobList.c_str(), directory.data(), name.c_str(), &line);
    while (result == JOB_DONE) {
        result =
            interpret(host.FileService(), JOB_CALL_STEP, static_cast<int16_t>(host.options.mode),
                      jobList.c_str(), directory.data(), name.c_str(), &line);
    }
    return SessionOutcome{result, line};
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

std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

std::optional<JobPiece> PieceAt(const std::string& jobList, int line) {
    if (line < 1)
        return std::nullopt;
    auto pieces = ReadPieces(jobList);
    if (!pieces || size_t(line) > pieces->size())
        return std::nullopt;
    return (*pieces)[size_t(line) - 1];
}

// "FILE:LINE: MEANING (CODE): TEXT", with the place in the file when a long line was read in
// pieces and the library's line number is not the file's.
std::string FaultText(const std::string& jobList, int line, int result,
                      const std::optional<JobPiece>& piece) {
    std::string text = jobList + ":" + std::to_string(line) + ": " + ResultMeaning(result) + " (" +
                       std::to_string(result) + ")";
    if (!piece)
        return text;
    text += ": " + PieceLineText(*piece);
    if (piece->fileLine != size_t(line) || piece->firstColumn != 1) {
        text += " [file line " + std::to_string(piece->fileLine) + ", from column " +
                std::to_string(piece->firstColumn) + "]";
    }
    return text;
}

JsonObject FaultJson(int line, int result, const std::optional<JobPiece>& piece) {
    JsonObject fault;
    fault.AddNumber("line", line).AddNumber("result", result);
    fault.Add("resultName", ResultName(result)).Add("meaning", ResultMeaning(result));
    if (!piece)
        return fault.AddNull("fileLine").AddNull("text");
    return fault.AddNumber("fileLine", static_cast<long long>(piece->fileLine))
        .Add("text", PieceLineText(*piece));
}

void PrintSessionResult(const std::string& jobList, const SessionOutcome& outcome,
                        const std::optional<JobPiece>& piece) {
    if (IsLineFault(outcome.result)) {
        std::fprintf(stderr, "%s\n",
                     FaultText(jobList, outcome.line, outcome.result, piece).c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s (%d)", jobList.c_str(), ResultMeaning(outcome.result),
                 outcome.result);
    if (RanToTheEnd(outcome.result))
        std::fprintf(stderr, ", %d lines", outcome.line);
    std::fprintf(stderr, "\n");
}

int ReportSession(Host& host, const char* command, const std::string& jobList,
                  const SessionOutcome& outcome, const std::string& commandFile) {
    std::optional<std::string> commands = ReadCommandFile(NativePath(commandFile));
    std::optional<JobPiece> piece;
    if (IsLineFault(outcome.result))
        piece = PieceAt(jobList, outcome.line);
    int status = RanToTheEnd(outcome.result) ? kExitSuccess : kExitFault;

    if (host.options.json) {
        JsonObject report;
        report.Add("command", command).Add("jobList", jobList);
        report.AddNumber("result", outcome.result).Add("resultName", ResultName(outcome.result));
        report.Add("meaning", ResultMeaning(outcome.result)).AddNumber("line", outcome.line);
        if (IsLineFault(outcome.result))
            report.Add("fault", FaultJson(outcome.line, outcome.result, piece));
        report.Add("commandFile", NativePath(commandFile));
        report.Add("commands", commands ? SplitLines(*commands) : std::vector<std::string>{});
        report.Add("startupOutput", host.library.startupOutput);
        std::printf("%s\n", report.Text().c_str());
        return status;
    }
    if (commands)
        std::fputs(commands->c_str(), stdout);
    std::fflush(stdout);
    PrintSessionResult(jobList, outcome, piece);
    // After -2 nothing was opened; after -3 the path tells where the library tried to write.
    if (outcome.result != JOB_JOBLIST_UNOPENABLE)
        std::fprintf(stderr, "CommandFile: %s\n", NativePath(commandFile).c_str());
    return status;
}

bool NeedsOneJobList(const Host& host, const char* command) {
    if (host.options.arguments.size() == 1)
        return true;
    host.diagnostics.Error(std::string(command) + " takes one job list; see joblist " + command +
                           " --help");
    return false;
}

// A file for the rest of a job list after a faulty line; removed when it goes out of scope.
class RestOfJobList {
  public:
    explicit RestOfJobList(const std::string& content) {
        const char* folder = getenv("TMPDIR");
        path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                "/joblist-check-XXXXXX";
        int descriptor = mkstemp(path_.data());
        if (descriptor < 0) {
            path_.clear();
            return;
        }
        bool written = write(descriptor, content.data(), content.size()) ==
                       static_cast<ssize_t>(content.size());
        close(descriptor);
        if (!written) {
            unlink(path_.c_str());
            path_.clear();
        }
    }
    RestOfJobList(const RestOfJobList&) = delete;
    RestOfJobList& operator=(const RestOfJobList&) = delete;
    ~RestOfJobList() {
        if (!path_.empty())
            unlink(path_.c_str());
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

struct CheckedFault {
    int line;
    int result;
    std::optional<JobPiece> piece;
};

// Runs the job list through the library; after each faulty line k, again with lines 1..k made
// empty, so the library itself judges every line and counts them as before.
int CheckJobList(Host& host, const std::string& jobList, std::vector<CheckedFault>& faults) {
    std::optional<std::vector<JobPiece>> pieces = ReadPieces(jobList);
    size_t blanked = 0;
    while (true) {
        std::optional<RestOfJobList> rest;
        if (blanked > 0 && pieces)
            rest.emplace(ContentAfter(*pieces, blanked));
        if (rest && rest->Path().empty()) {
            host.diagnostics.Error("cannot write a temporary copy of " + jobList);
            return JOB_JOBLIST_UNOPENABLE;
        }
        const std::string& path = rest ? rest->Path() : jobList;
        SessionOutcome outcome =
            InterpretJobList(host, path, kDefaultCallType, kCheckCommandFileName);
        if (!IsLineFault(outcome.result))
            return outcome.result;
        std::optional<JobPiece> piece;
        if (pieces && outcome.line >= 1 && size_t(outcome.line) <= pieces->size())
            piece = (*pieces)[size_t(outcome.line) - 1];
        faults.push_back(CheckedFault{outcome.line, outcome.result, piece});
        // A fault at or before the blanked lines would repeat for ever; the file changed under us.
        if (!pieces || size_t(outcome.line) <= blanked || size_t(outcome.line) >= pieces->size())
            return outcome.result;
        blanked = size_t(outcome.line);
    }
}

std::string FaultCount(size_t count) {
    if (count == 0)
        return "no faulty line";
    return std::to_string(count) + (count == 1 ? " faulty line" : " faulty lines");
}

JsonObject CheckedFileJson(const std::string& jobList, int finalResult,
                           const std::vector<CheckedFault>& faults) {
    std::vector<JsonObject> faultObjects;
    for (const CheckedFault& fault : faults)
        faultObjects.push_back(FaultJson(fault.line, fault.result, fault.piece));
    JsonObject file;
    file.Add("jobList", jobList).AddNumber("result", finalResult);
    file.Add("resultName", ResultName(finalResult)).Add("faults", faultObjects);
    return file;
}

}  // namespace

int RunCommand(Host& host) {
    if (!NeedsOneJobList(host, "run"))
        return kExitUsage;
    const std::string& jobList = host.options.arguments[0];
    std::string name = CommandFileName(host, jobList);
    SessionOutcome outcome = InterpretJobList(host, jobList, host.options.callType, name);
    return ReportSession(host, "run", jobList, outcome, CommandFilePath(host.settings, name));
}

int ScanCommand(Host& host) {
    if (!NeedsOneJobList(host, "scan"))
        return kExitUsage;
    if (host.options.workpiece.empty()) {
        host.diagnostics.Error("scan needs --workpiece DIR; see joblist scan --help");
        return kExitUsage;
    }
    const std::string& jobList = host.options.arguments[0];
    std::string name = CommandFileName(host, jobList);
    std::string workpiece = host.options.workpiece;
    std::replace(workpiece.begin(), workpiece.end(), '/', '\\');
    std::vector<char> directory = WritableDirectory(workpiece);
    int16_t line = 0;
    int result =
        host.library.scanJobForSelects(jobList.c_str(), directory.data(), name.c_str(), &line);
    return ReportSession(host, "scan", jobList, SessionOutcome{result, line},
                         CommandFilePath(host.settings, name));
}

int CheckCommand(Host& host) {
    if (host.options.arguments.empty()) {
        host.diagnostics.Error("check needs at least one job list; see joblist check --help");
        return kExitUsage;
    }
    bool anyFault = false;
    std::vector<JsonObject> files;
    for (const std::string& jobList : host.options.arguments) {
        std::vector<CheckedFault> faults;
        int finalResult = CheckJobList(host, jobList, faults);
        bool cleanEnd = RanToTheEnd(finalResult) || IsLineFault(finalResult);
        anyFault = anyFault || !faults.empty() || !cleanEnd;
        if (host.options.json) {
            files.push_back(CheckedFileJson(jobList, finalResult, faults));
            continue;
        }
        for (const CheckedFault& fault : faults)
            std::printf("%s\n", FaultText(jobList, fault.line, fault.result, fault.piece).c_str());
        if (!cleanEnd) {
            std::printf("%s: %s (%d)\n", jobList.c_str(), ResultMeaning(finalResult), finalResult);
        }
        std::fflush(stdout);  // each file's faults before its summary, also through a pipe
        std::fprintf(stderr, "%s: %s\n", jobList.c_str(), FaultCount(faults.size()).c_str());
    }
    if (host.options.json)
        std::printf("%s\n",
                    JsonObject().Add("command", "check").Add("files", files).Text().c_str());
    return anyFault ? kExitFault : kExitSuccess;
}

}  // namespace joblist_tool
