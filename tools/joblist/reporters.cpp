// The four reporters. Text: the CommandFile (or the --explain table, or check's diagnostics) on
// stdout, the diagnostics of a run and every summary on stderr. JSON: one object on stdout.
// SARIF: one log on stdout, the summary on stderr. A page: one HTML page on stdout.
#include "reporters.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "ascii.h"
#include "explain_view.h"
#include "file_kind.h"
#include "job_pages.h"
#include "json.h"
#include "result_codes.h"
#include "sarif.h"
#include "sha256.h"

namespace joblist_tool {
namespace {

// The CommandFile as lines, CR LF read as LF; nothing when it cannot be read.
std::optional<std::string> ReadCommandFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream raw;
    raw << file.rdbuf();
    std::string content;
    const std::string& bytes = raw.str();
    // A CR is dropped only right before an LF: "a\r\nb\rc" becomes "a\nb\rc", and a CR as the very
    // last byte stays. The test for the last byte comes before the look at i + 1, which keeps the
    // index inside the text.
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
    // The byte after a CR decides what the CR becomes, and is pushed back when it is not an LF so
    // that the next turn judges it afresh: "\r\r\n" comes out as "\r\n". The variable is an int
    // because a char could not tell EOF from the byte 0xFF.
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

// A final LF ends the last line and starts no new one, so "a\nb\n" and "a\nb" both give two lines.
// Empty lines in between are kept, and empty content gives no lines.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

JsonObject DiagnosticJson(const JobDiagnostic& diagnostic) {
    JsonObject json;
    json.Add("file", diagnostic.file)
        .AddNumber("line", static_cast<long long>(diagnostic.line))
        .AddNumber("column", static_cast<long long>(diagnostic.column));
    json.Add("severity", SeverityName(diagnostic.severity)).Add("code", diagnostic.code);
    return json.Add("message", diagnostic.message).Add("notes", diagnostic.notes);
}

// Errors are left out because a faulty line is reported under its own key, built by FaultJson;
// everything of a lower severity passes.
std::vector<JsonObject> WarningsJson(const std::vector<JobDiagnostic>& diagnostics) {
    std::vector<JsonObject> warnings;
    for (const JobDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.severity != Severity::kError)
            warnings.push_back(DiagnosticJson(diagnostic));
    }
    return warnings;
}

// A fault without a piece has no place in the file, so its three location keys are written as null
// and a reader finds the same keys in every fault. The column is taken from the diagnostic, which
// can point inside the piece, not from the piece's first column.
JsonObject FaultJson(const FaultyLine& fault) {
    JsonObject json;
    json.AddNumber("line", fault.line).AddNumber("libraryLine", fault.libraryLine);
    json.AddNumber("result", fault.result).Add("resultName", ResultName(fault.result));
    json.Add("meaning", ResultMeaning(fault.result));
    if (fault.piece) {
        json.AddNumber("fileLine", static_cast<long long>(fault.piece->fileLine))
            .AddNumber("column", static_cast<long long>(fault.diagnostic.column))
            .Add("text", PieceLineText(*fault.piece));
    } else {
        json.AddNull("fileLine").AddNull("column").AddNull("text");
    }
    return json.Add("message", fault.diagnostic.message).Add("notes", fault.diagnostic.notes);
}

JsonObject LineJson(const LineRecord& record) {
    JsonObject line;
    line.AddNumber("line", record.line);
    // File lines count from 1, so 0 means that the piece has no line in the file.
    if (record.piece.fileLine != 0)
        line.AddNumber("fileLine", static_cast<long long>(record.piece.fileLine));
    else
        line.AddNull("fileLine");
    line.AddNumber("column", static_cast<long long>(record.piece.firstColumn));
    line.Add("text", PieceLineText(record.piece));
    line.AddNumber("result", record.result).Add("resultName", ResultName(record.result));
    std::vector<JsonObject> targets;
    for (const LineTarget& target : record.targets) {
        JsonObject json;
        json.Add("nc", target.nc);
        // A negative channel means that the target names none; channel 0 would still be written as
        // a number.
        if (target.channel >= 0)
            json.AddNumber("channel", target.channel);
        else
            json.AddNull("channel");
        targets.push_back(json);
    }
    line.Add("targets", targets);
    // The switch is told only for a resolved line: null says that it is not known, which false
    // would hide.
    if (record.resolved)
        line.AddBool("machineSwitch", record.machineSwitch);
    else
        line.AddNull("machineSwitch");
    if (record.path.empty())
        line.AddNull("path");
    else
        line.Add("path", record.path);
    std::vector<JsonObject> questions;
    for (const ServiceQuestion& question : record.questions) {
        questions.push_back(JsonObject()
                                .Add("service", question.service)
                                .Add("question", question.question)
                                .Add("answer", question.answer));
    }
    line.Add("questions", questions).Add("commands", record.commands);
    std::vector<JsonObject> notes;
    for (LineNote note : record.notes)
        notes.push_back(
            JsonObject().Add("code", LineNoteCode(note)).Add("text", LineNoteText(note)));
    return line.Add("notes", notes);
}

std::vector<JsonObject> LinesJson(const KeptLines& kept) {
    std::vector<JsonObject> lines;
    for (const LineRecord& record : kept.lines)
        lines.push_back(LineJson(record));
    return lines;
}

// A null pointer means that no lines were kept for the report, and both keys become null. Kept but
// empty lines give an empty array and a count, so the two cases stay apart.
void AddLines(JsonObject& json, const KeptLines* lines) {
    if (lines != nullptr) {
        json.Add("lines", LinesJson(*lines));
        json.AddNumber("linesLeftOut", static_cast<long long>(lines->leftOut));
    } else {
        json.AddNull("lines").AddNull("linesLeftOut");
    }
}

void PrintDiagnostics(const std::vector<JobDiagnostic>& diagnostics, std::FILE* stream) {
    for (const JobDiagnostic& diagnostic : diagnostics)
        std::fputs(GccText(diagnostic).c_str(), stream);
}

// "FILE: N more warnings, not shown", for warnings only counted.
std::string LeftOutMessage(const std::string& name, size_t leftOut) {
    return name + ": " + std::to_string(leftOut) + " more " +
           (leftOut == 1 ? "warning" : "warnings") + ", not shown (the first " +
           std::to_string(kKeptWarnings) + " are)";
}

void WarnLeftOut(const Host& host, const SessionReport& report) {
    if (report.leftOut > 0)
        host.diagnostics.Warn(LeftOutMessage(report.jobList, report.leftOut));
}

// Two faults and one warning give "2 faulty lines, 1 warning"; a file with neither gives just "no
// faulty line". The tail about the first warnings appears only when some were left out.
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

// The summary lines of a run on stderr, after its findings.
int FinishSession(const Host& host, const SessionReport& report) {
    // A failure takes the place of the summary and of the CommandFile's path. Callers that have
    // already told the failure must return before coming here, or it would be told twice.
    if (!report.failure.empty()) {
        host.diagnostics.Error(report.failure);
        return report.status;
    }
    // Only the two results of a job list read to its end get a summary line; after another result
    // the diagnostics already printed have to speak for the run. The path of a kept CommandFile is
    // told in either case.
    if (report.result == JOB_END || report.result == JOB_END_EMPTY) {
        std::fprintf(stderr, "%s: %s\n", ControlsEscaped(report.jobList).c_str(),
                     SessionSummary(report.result, report.lines).c_str());
    }
    if (!report.kept.empty())
        std::fprintf(stderr, "CommandFile: %s\n", ControlsEscaped(report.kept).c_str());
    return report.status;
}

class TextReporter : public Reporter {
  public:
    explicit TextReporter(const Options& options) : options_(options) {}

    // Stdout is flushed before anything goes to stderr, so that with both streams on one terminal
    // the diagnostics follow the commands instead of landing among them. The summary comes last.
    int Session(Host& host, const SessionReport& report) override {
        // Without an analysis --explain falls back to the CommandFile, and with neither of them
        // stdout stays empty.
        if (options_.explain && report.analysis != nullptr)
            PrintExplanation(*report.analysis, UsesColor(options_.color, stdout), stdout);
        else if (!report.commandFile.empty())
            CopyCommandFile(report.commandFile, stdout);
        std::fflush(stdout);
        PrintDiagnostics(report.diagnostics, stderr);
        WarnLeftOut(host, report);
        return FinishSession(host, report);
    }
    // A null `checked` means that there are no findings at all, only the failure. A failure beside
    // findings is different: the findings are printed first and the failure then replaces the
    // summary.
    void CheckFile(Host& host, const CheckFileReport& file) override {
        if (file.checked == nullptr) {
            host.diagnostics.Error(file.failure);
            return;
        }
        PrintDiagnostics(file.checked->diagnostics, stdout);
        std::fflush(stdout);  // each file's findings before its summary, also through a pipe
        if (!file.failure.empty())
            host.diagnostics.Error(file.failure);
        else
            std::fprintf(stderr, "%s: %s\n", ControlsEscaped(file.jobList).c_str(),
                         CheckSummary(*file.checked).c_str());
    }
    // Nothing is left to tell, since CheckFile prints each job list's findings and failure as it
    // comes.
    void CheckEnd(Host&, int, const std::vector<std::string>&) override {}

  private:
    // A reference, not a copy: the options given to MakeReporter must outlive the reporter.
    const Options& options_;
};

// A session prints its object at once, while a check gathers one object per job list in files_ and
// prints them together in CheckEnd, since stdout must hold a single JSON value.
class JsonReporter : public Reporter {
  public:
    int Session(Host& host, const SessionReport& report) override {
        WarnLeftOut(host, report);
        // Only JSON holds the CommandFile whole.
        std::optional<std::string> commands;
        // The optional keeps an unreadable CommandFile, written as null, apart from an empty one,
        // written as an empty array.
        if (!report.commandFile.empty())
            commands = ReadCommandFile(report.commandFile);
        JsonObject json = JsonReport(report.command);
        json.Add("jobList", report.jobList);
        json.AddNumber("result", report.result).Add("resultName", ResultName(report.result));
        json.Add("meaning", ResultMeaning(report.result)).AddNumber("line", report.lines);
        json.AddNumber("libraryLine", report.libraryLine);
        if (report.fault)
            json.Add("fault", FaultJson(*report.fault));
        else
            json.AddNull("fault");
        json.Add("warnings", WarningsJson(report.diagnostics));
        // This key holds the path of a CommandFile that was kept, whereas "commands" holds the
        // content read from report.commandFile. The content can therefore be present while the
        // path is null.
        if (report.kept.empty())
            json.AddNull("commandFile");
        else
            json.Add("commandFile", report.kept);
        if (commands)
            json.Add("commands", SplitLines(*commands));
        else
            json.AddNull("commands");
        json.Add("startupOutput", host.library.startupOutput);
        AddLines(json, report.analysis);
        // Unlike the keys above, "error" is missing rather than null when nothing failed, so its
        // presence alone marks a failure.
        if (!report.failure.empty()) {
            json.Add(
                "error",
                JsonObject().AddNumber("status", report.status).Add("message", report.failure));
        }
        std::printf("%s\n", json.Text().c_str());
        host.diagnostics.ReportPrinted();
        return report.status;
    }
    // A job list that could not be checked gets no entry, so "files" can be shorter than the list
    // of job lists given.
    void CheckFile(Host& host, const CheckFileReport& file) override {
        if (file.checked == nullptr) {
            host.diagnostics.Error(file.failure);
            return;
        }
        const CheckedFile& checked = *file.checked;
        std::vector<JsonObject> faults;
        for (const FaultyLine& fault : checked.faultyLines)
            faults.push_back(FaultJson(fault));
        JsonObject json;
        json.Add("jobList", file.jobList).AddNumber("result", checked.finalResult);
        json.Add("resultName", ResultName(checked.finalResult))
            .Add("faults", faults)
            .Add("warnings", WarningsJson(checked.diagnostics));
        AddLines(json, &checked.lines);
        files_.push_back(json);
    }
    void CheckEnd(Host& host, int status, const std::vector<std::string>& failures) override {
        JsonObject json = JsonReport("check");
        json.Add("files", files_);
        // Only the first failure goes into the object, together with the status of the whole
        // check.
        if (!failures.empty())
            json.Add("error", JsonObject().AddNumber("status", status).Add("message", failures[0]));
        std::printf("%s\n", json.Text().c_str());
        host.diagnostics.ReportPrinted();
    }

  private:
    std::vector<JsonObject> files_;
};

// The log takes the CommandFile's place on stdout; the summary stays on stderr. A failure is
// told first, so that the log holds it.
class SarifReporter : public Reporter {
  public:
    int Session(Host& host, const SessionReport& report) override {
        WarnLeftOut(host, report);
        if (!report.failure.empty())
            host.diagnostics.Error(report.failure);
        std::printf("%s\n", SarifLog(report.diagnostics, report.status, host.diagnostics).c_str());
        host.diagnostics.ReportPrinted();
        std::fflush(stdout);
        // The failure was told before the log was made, so this return keeps FinishSession from
        // telling it a second time.
        if (!report.failure.empty())
            return report.status;
        return FinishSession(host, report);
    }
    // Findings are only gathered here. The failure in `file` is not told, because CheckEnd tells
    // the failures it is handed, ahead of building the log.
    void CheckFile(Host&, const CheckFileReport& file) override {
        if (file.checked != nullptr)
            all_.insert(all_.end(), file.checked->diagnostics.begin(),
                        file.checked->diagnostics.end());
    }
    void CheckEnd(Host& host, int status, const std::vector<std::string>& failures) override {
        for (const std::string& failure : failures)
            host.diagnostics.Error(failure);
        std::printf("%s\n", SarifLog(all_, status, host.diagnostics).c_str());
        host.diagnostics.ReportPrinted();
    }

  private:
    // Copies in the order of the job lists, so a report need not live beyond its CheckFile call.
    std::vector<JobDiagnostic> all_;
};

// The page's date: SOURCE_DATE_EPOCH when it is set, so that a page can be made again byte for
// byte; else now.
std::string PageDate(const Host& host, bool& fromEnvironment) {
    constexpr long long kLastSecond = 253402300799;  // of 9999, the last year of the form
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    fromEnvironment = false;
    if (epoch != nullptr && *epoch != '\0') {
        std::string digits = epoch;
        long long seconds = 0;
        bool valid =
            digits.size() <= 12 && digits.find_first_not_of("0123456789") == std::string::npos;
        for (size_t i = 0; valid && i < digits.size(); ++i)
            seconds = seconds * 10 + (digits[i] - '0');
        if (valid && seconds <= kLastSecond) {
            fromEnvironment = true;
            return IsoUtcDate(seconds);
        }
        host.diagnostics.Warn("SOURCE_DATE_EPOCH " + digits +
                              " is not a whole number of seconds since 1970 up to the end of "
                              "9999 (253402300799); the page is dated now");
    }
    return IsoUtcDate(static_cast<long long>(std::time(nullptr)));
}

std::string ShownAbsolute(const std::string& path) {
    std::string absolute = AbsolutePath(path);
    return absolute.empty() ? path : absolute;
}

// A file the page was made from, with its digest, or why it has none.
PageSourceFile SourceFile(const std::string& role, const std::string& path, bool found) {
    PageSourceFile file{role, ShownAbsolute(path), "", ""};
    std::string error;
    if (!found)
        file.missing = "not found";
    else if (!FileSha256Hex(path, file.sha256, error))
        file.missing = "cannot be read: " + error;
    return file;
}

// The command, the time and the panel's files, drive and NC variables of the page. The panel's
// files are the panel directory's own, as the user keeps them; the library reads copies of them
// (TempDir made the run's own).
PageSource SourceOfPage(const Host& host) {
    const Options& options = host.options;
    PageSource source;
    source.version = "joblist " JOBLIST_VERSION;
    source.library = LibraryVersionLine(options.library);
    if (source.library.rfind("library: ", 0) == 0)
        source.library.erase(0, 9);
    source.libraryPath = ShownAbsolute(options.library);
    source.date = PageDate(host, source.dateFromEnvironment);
    source.panel = ShownAbsolute(options.panel);
    if (!options.drive.empty())
        source.drive = ShownAbsolute(options.drive);
    const PanelSettings& settings = host.settings;
    NetworkNames network = ReadNetworkNames(options.panel, settings.languageFileName);
    source.panelFiles.push_back(
        SourceFile("tav.ini", settings.settingsFilePath, settings.settingsFileFound));
    source.panelFiles.push_back(SourceFile("NetNames.ini", network.filePath, network.fileFound));
    PageSourceFile language = SourceFile("language file", settings.languageFilePath,
                                         network.menuOn && settings.languageFileFound);
    if (!network.menuOn)
        language.missing = "not read: the channel menu is off";
    source.panelFiles.push_back(language);
    if (!options.ncVariables.empty())
        source.ncVariables = SourceFile("NC variables", options.ncVariables, true);
    return source;
}

// The page takes the CommandFile's place on stdout, a job list at a time; the summary stays on
// stderr.
class PageReporter : public Reporter {
  public:
    int Session(Host& host, const SessionReport& report) override {
        WarnLeftOut(host, report);
        if (!report.failure.empty())
            host.diagnostics.Error(report.failure);
        JobPageWriter writer(stdout, report.command, report.jobList, SourceOfPage(host), false);
        writer.File({report.jobList, SessionSummary(report.result, report.lines), report.failure,
                     report.kept, &report.diagnostics, report.leftOut, report.analysis});
        writer.Finish(report.status);
        host.diagnostics.ReportPrinted();
        std::fflush(stdout);
        if (!report.failure.empty())
            return report.status;
        return FinishSession(host, report);
    }
    void CheckBegin(Host& host, const std::vector<std::string>& jobLists) override {
        page_.emplace(
            stdout, "check",
            jobLists.size() == 1 ? jobLists[0] : std::to_string(jobLists.size()) + " job lists",
            SourceOfPage(host), jobLists.size() > 1);
    }
    void CheckFile(Host& host, const CheckFileReport& file) override {
        if (file.checked == nullptr) {
            host.diagnostics.Error(file.failure);
            page_->File({file.jobList, "not checked", file.failure, "", nullptr, 0, nullptr});
            return;
        }
        const CheckedFile& checked = *file.checked;
        page_->File({file.jobList, CheckSummary(checked), file.failure, "", &checked.diagnostics,
                     checked.warningsLeftOut, &checked.lines});
        std::fflush(stdout);
        if (!file.failure.empty())
            host.diagnostics.Error(file.failure);
        else
            std::fprintf(stderr, "%s: %s\n", ControlsEscaped(file.jobList).c_str(),
                         CheckSummary(checked).c_str());
    }
    void CheckEnd(Host&, int status, const std::vector<std::string>&) override {
        page_->Finish(status);
    }

  private:
    // Optional because the writer needs its title when it is made, and that is known only in
    // CheckBegin; a session uses a local writer instead.
    std::optional<JobPageWriter> page_;
};

}  // namespace

std::string LineCount(long long count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// Shared by the stderr summary and the HTML page, so that both describe a result in the same
// words.
std::string SessionSummary(int result, long long lines) {
    return std::string(ResultMeaning(result)) + " (" + std::to_string(result) + "), " +
           LineCount(lines);
}

// Text is also the fallback: the switch has no default, and a format that matches no other case
// reaches the last return. Only this reporter takes the options, for --explain and color.
std::unique_ptr<Reporter> MakeReporter(const Options& options) {
    switch (options.format) {
        case OutputFormat::kJson:
            return std::make_unique<JsonReporter>();
        case OutputFormat::kSarif:
            return std::make_unique<SarifReporter>();
        case OutputFormat::kHtml:
            return std::make_unique<PageReporter>();
        case OutputFormat::kText:
            break;
    }
    return std::make_unique<TextReporter>(options);
}

}  // namespace joblist_tool
