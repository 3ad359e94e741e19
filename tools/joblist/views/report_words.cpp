/*
 * Puts the results of runs and checks into the words that the reporters share. Some functions only
 * build a string and leave the printing to the caller; the others write to stderr, directly or
 * through the host's messages. Names printed directly go through ControlsEscaped first, while the
 * returned strings hold the job list's name as it was given.
 */
#include "views/report_words.h"

#include <cstdio>

#include "analysis/session_outcome.h"
#include "host/host.h"
#include "joblist.h"
#include "support/ascii.h"
#include "support/counts.h"
#include "support/result_codes.h"
#include "views/text_view.h"

namespace joblist_tool {

std::string SessionSummary(int result, long long lines) {
    return std::string(ResultMeaning(result)) + " (" + std::to_string(result) + "), " +
           LineCount(lines);
}

// One fault and two warnings give "1 faulty line, 2 warnings"; without warnings that part is
// dropped, but the faults are always told.
std::string CheckSummary(const JobListAnalysis& checked) {
    std::string text = checked.faults == 0
                           ? "no faulty line"
                           : std::to_string(checked.faults) +
                                 (checked.faults == 1 ? " faulty line" : " faulty lines");
    if (checked.warnings > 0) {
        text += ", " + std::to_string(checked.warnings) +
                (checked.warnings == 1 ? " warning" : " warnings");
    }
    if (checked.warningsLeftOut > 0)
        text += " (the first " + std::to_string(checked.keptWarnings) + " shown, " +
                std::to_string(checked.warningsLeftOut) + " left out; " + kAllWarningsHint + ")";
    return text;
}

std::string UnusableMessage(const std::string& jobList, int result,
                            const std::string& commandFile) {
    std::string message =
        jobList + ": " + ResultMeaning(result) + " (" + std::to_string(result) + ")";
    // Only with this result is the CommandFile's path added, because the trouble then lies with
    // that file and not with the job list named in front.
    if (result == JOB_COMMANDFILE_UNOPENABLE)
        message += ": " + CommandFileShown(commandFile);
    return message;
}

std::string JobListMessage(const std::string& jobList, const std::string& text) {
    return jobList + ": " + text;
}

std::string FixRefusal(const std::string& jobList, const std::string& reason) {
    return jobList + ": not fixed: " + reason;
}

void TellWatching(size_t files, bool first) {
    std::fprintf(stderr, "joblist: watching %zu files for changes%s\n", files,
                 first ? " (Ctrl-C ends)" : "");
}

void TellChanged(const std::vector<std::string>& changed) {
    std::string names;
    // Three names become "a, b and c": the second gets a comma, the last " and ". Two become "a
    // and b", and a single one stands alone.
    for (size_t i = 0; i < changed.size(); ++i)
        names += (i == 0 ? "" : i + 1 == changed.size() ? " and " : ", ") + changed[i];
    std::fprintf(stderr, "joblist: %s changed; checking again\n", ControlsEscaped(names).c_str());
}

void WarnLeftOut(const Host& host, const SessionReport& report) {
    if (report.leftOut > 0)
        host.messages.Warn(
            LeftOutMessage(report.jobList, report.leftOut, KeptCount(host.options.warningsKept)));
}

// Prints nothing but the failure when there is one. The exit status is handed back as the report
// holds it, never worked out here.
int FinishSession(const Host& host, const SessionReport& report) {
    if (!report.failure.empty()) {
        host.messages.Error(report.failure);
        return report.status;
    }
    // Other results get no summary line here, yet the CommandFile's place below is told for them
    // too.
    if (report.result == JOB_END || report.result == JOB_END_EMPTY) {
        std::fprintf(stderr, "%s: %s\n", ControlsEscaped(report.jobList).c_str(),
                     SessionSummary(report.result, report.lines).c_str());
    }
    if (!report.kept.empty())
        std::fprintf(stderr, "CommandFile: %s\n", ControlsEscaped(report.kept).c_str());
    return report.status;
}

}  // namespace joblist_tool
