/*
 * Turns the reports of a run or a check into text, with the wording of each finding left to
 * text_view. A run passes through Session, which writes its main output before its diagnostics and
 * returns what FinishSession gives; a check passes through CheckFile, one file per call. The
 * reporter keeps nothing between calls but a reference to the options, and it decides on colour
 * for each stream by itself, as one may be a terminal and the other a pipe.
 */
#include "views/text_reporter.h"

#include <cstdio>

#include "host/host.h"
#include "support/ascii.h"
#include "support/terminal.h"
#include "views/explain_view.h"
#include "views/report_words.h"
#include "views/text_view.h"

namespace joblist_tool {
namespace {

// Copies the CommandFile to `out` with CR LF read as LF, a chunk at a time.
void CopyCommandFile(const std::string& path, std::FILE* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\r') {
            // Only a CR directly before a LF is dropped. Any other byte is pushed back and read
            // again, so CR CR LF comes out as CR LF.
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

class TextReporter : public Reporter {
  public:
    explicit TextReporter(const Options& options) : options_(options) {}

    int Session(Host& host, const SessionReport& report) override {
        // Without an analysis, --explain falls through to the CommandFile.
        if (options_.explain && report.analysis != nullptr)
            PrintExplanation(*report.analysis, UsesColor(options_.color, stdout), stdout,
                             TerminalWidth(stdout));
        else if (!report.commandFile.empty())
            CopyCommandFile(report.commandFile, stdout);
        // Stdout is buffered, so without this flush the diagnostics could come before the output
        // they belong to when both streams share a terminal or log.
        std::fflush(stdout);
        PrintDiagnostics(report.diagnostics, stderr, UsesColor(options_.color, stderr));
        WarnLeftOut(host, report);
        return FinishSession(host, report);
    }
    void Fixed(Host&, const std::string& jobList, const std::vector<AppliedFix>& fixes) override {
        std::fputs(FixedText(jobList, fixes).c_str(), stdout);
    }
    void CheckFile(Host& host, const CheckFileReport& file) override {
        if (file.checked == nullptr) {
            host.messages.Error(file.failure);
            return;
        }
        PrintDiagnostics(file.checked->diagnostics, stdout, UsesColor(options_.color, stdout));
        std::fflush(stdout);  // each file's findings before its summary, also through a pipe
        // A failure takes the place of the summary, but the diagnostics found are still printed
        // above it.
        if (!file.failure.empty())
            host.messages.Error(file.failure);
        else
            std::fprintf(stderr, "%s: %s\n", ControlsEscaped(file.jobList).c_str(),
                         CheckSummary(*file.checked).c_str());
    }
    void CheckEnd(Host&, int, const std::vector<std::string>&) override {}

  private:
    const Options& options_;
};

}  // namespace

// The reporter refers to `options` without copying it, so the options must outlive it.
std::unique_ptr<Reporter> MakeTextReporter(const Options& options) {
    return std::make_unique<TextReporter>(options);
}

}  // namespace joblist_tool
