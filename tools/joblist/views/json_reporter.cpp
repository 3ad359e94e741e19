/*
 * Gathers what a command reports into JSON and prints it on stdout as a single object. A session
 * report is built and printed in one call. A check is spread over calls: the fixes of a job list
 * come first and wait in fixed_, the report of that job list takes them into its entry in files_,
 * and the end of the check prints the entries together. Nothing of a check reaches stdout before
 * that end, so the output stays one JSON text however many job lists there are.
 */
#include "views/json_reporter.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/host.h"
#include "support/result_codes.h"
#include "views/json_view.h"
#include "views/report_words.h"

namespace joblist_tool {
namespace {

// The CommandFile as lines, CR LF read as LF; nothing when it cannot be read.
std::optional<std::string> ReadCommandFile(const std::string& path) {
    // Binary mode hands over the bytes as stored, so the CR LF handling below is the same on each
    // platform.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream raw;
    // An empty file makes this insertion set the failbit of raw, but raw.str() still gives an
    // empty string. An empty CommandFile therefore counts as read, with no lines, and is not
    // confused with one that cannot be opened.
    raw << file.rdbuf();
    std::string content;
    const std::string& bytes = raw.str();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly in front of an LF is dropped: "a\r\nb" becomes "a\nb", while the CR
        // in "a\rb" and one at the very end of the file stay.
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n')
            content.push_back(bytes[i]);
    }
    return content;
}

// A final line feed ends the last line and starts no further one: "a\nb\n" gives two lines,
// "a\n\nb" three with an empty one between, and empty content gives none.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

class JsonReporter : public Reporter {
  public:
    int Session(Host& host, const SessionReport& report) override {
        WarnLeftOut(host, report);
        // Only JSON holds the CommandFile whole.
        std::optional<std::string> commands;
        // The lines are read from report.commandFile, but the path reported further down is
        // report.kept. The two are independent, so "commands" can be filled while "commandFile" is
        // null.
        if (!report.commandFile.empty())
            commands = ReadCommandFile(report.commandFile);
        JsonObject json = JsonReport(report.command);
        json.Add("jobList", report.jobList);
        json.AddNumber("result", report.result).Add("resultName", ResultName(report.result));
        json.Add("meaning", ResultMeaning(report.result)).AddNumber("line", report.lines);
        json.AddNumber("libraryLine", report.libraryLine);
        // Absent values are written as null to keep the key in place. The exceptions are
        // "warningsLeftOut" and "error", which appear only when there is something to tell.
        if (report.fault)
            json.Add("fault", FaultJson(*report.fault));
        else
            json.AddNull("fault");
        json.Add("warnings", WarningsJson(report.diagnostics));
        if (report.leftOut > 0)  // a silent end would read as complete
            json.AddNumber("warningsLeftOut", static_cast<long long>(report.leftOut));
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
        if (report.analysis != nullptr)
            json.Add("summary", NcSummaryJson(SummariseByNc(*report.analysis)));
        else
            json.AddNull("summary");
        // The failure text decides, not the status: a status other than zero without a text adds
        // no "error" and shows only in the value returned.
        if (!report.failure.empty()) {
            json.Add(
                "error",
                JsonObject().AddNumber("status", report.status).Add("message", report.failure));
        }
        std::printf("%s\n", json.Text().c_str());
        host.messages.ReportPrinted();
        return report.status;
    }
    // Must run before CheckFile for the same job list, since the fixes carry no file name and go
    // to the next entry built.
    void Fixed(Host&, const std::string&, const std::vector<AppliedFix>& fixes) override {
        for (const AppliedFix& fix : fixes) {
            fixed_.push_back(JsonObject()
                                 .AddNumber("line", static_cast<long long>(fix.line))
                                 .AddNumber("column", static_cast<long long>(fix.column))
                                 .Add("before", fix.before)
                                 .Add("after", fix.after));
        }
    }
    void CheckFile(Host& host, const CheckFileReport& file) override {
        // A job list without an analysis gets no entry in "files". Its failure is given as a
        // message here and enters the JSON only through the failures handed to CheckEnd.
        if (file.checked == nullptr) {
            host.messages.Error(file.failure);
            return;
        }
        const JobListAnalysis& checked = *file.checked;
        std::vector<JsonObject> faults;
        for (const FaultyLine& fault : checked.faultyLines)
            faults.push_back(FaultJson(fault));
        JsonObject json;
        json.Add("jobList", file.jobList).AddNumber("result", checked.finalResult);
        json.Add("resultName", ResultName(checked.finalResult))
            .Add("faults", faults)
            .Add("warnings", WarningsJson(checked.diagnostics));
        if (checked.warningsLeftOut > 0)
            json.AddNumber("warningsLeftOut", static_cast<long long>(checked.warningsLeftOut));
        if (!fixed_.empty())
            json.Add("fixed", fixed_);
        // Without this the next job list's entry would repeat the fixes of this one.
        fixed_.clear();
        AddLines(json, &checked.lines);
        files_.push_back(json);
    }
    // Comes last, once the job lists are reported. The status is written only beside failures,
    // joined as "first; second"; faults found in a job list that could be analysed are told by its
    // own entry instead.
    void CheckEnd(Host& host, int status, const std::vector<std::string>& failures) override {
        JsonObject json = JsonReport("check");
        json.Add("files", files_);
        // Every job list that could not be read or used is named, as stderr names each.
        std::string message;
        for (const std::string& failure : failures)
            message += (message.empty() ? "" : "; ") + failure;
        if (!failures.empty())
            json.Add("error", JsonObject().AddNumber("status", status).Add("message", message));
        std::printf("%s\n", json.Text().c_str());
        host.messages.ReportPrinted();
    }

  private:
    std::vector<JsonObject> files_;
    std::vector<JsonObject> fixed_;  // check --fix: what it changed in the file reported next
};

}  // namespace

// The class is local to this source file, so other code gets it only through this function and
// uses it as a Reporter.
std::unique_ptr<Reporter> MakeJsonReporter() {
    return std::make_unique<JsonReporter>();
}

}  // namespace joblist_tool
