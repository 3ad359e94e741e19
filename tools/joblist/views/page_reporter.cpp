/*
 * Writes a run or a check as one HTML page on stdout and gathers the facts its header traces it
 * by, from the library's version to the digests of the panel's files. A session builds, fills and
 * finishes its page within one call. A check spreads the same work over a begin, a call for each
 * job list and an end, which share one writer held by the reporter; the begin must come first,
 * since the later calls use that writer without testing for it.
 */
#include "views/page_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "host/host.h"
#include "support/ascii.h"
#include "support/file_kind.h"
#include "support/sha256.h"
#include "views/job_pages.h"
#include "views/report_words.h"

namespace joblist_tool {
namespace {

// The page's date: SOURCE_DATE_EPOCH when it is set, so that a page can be made again byte for
// byte; else now.
std::string PageDate(const Host& host, bool& fromEnvironment) {
    constexpr long long kLastSecond = 253402300799;  // of 9999, the last year of the form
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    fromEnvironment = false;
    // A variable set to nothing counts as unset and brings no warning.
    if (epoch != nullptr && *epoch != '\0') {
        std::string digits = epoch;
        long long seconds = 0;
        // Twelve digits are as many as kLastSecond has, and the largest such number fits a long
        // long with ease, so the sum below cannot overflow. A sign, a blank or a form like "1e9"
        // is refused here; "86400" passes and gives the second day of 1970.
        bool valid =
            digits.size() <= 12 && digits.find_first_not_of("0123456789") == std::string::npos;
        for (size_t i = 0; valid && i < digits.size(); ++i)
            seconds = seconds * 10 + (digits[i] - '0');
        if (valid && seconds <= kLastSecond) {
            fromEnvironment = true;
            return IsoUtcDate(seconds);
        }
        // A refused value does not stop the page: the flag is still false, and control falls
        // through to the present time.
        host.messages.Warn("SOURCE_DATE_EPOCH " + digits +
                           " is not a whole number of seconds since 1970 up to the end of "
                           "9999 (253402300799); the page is dated now");
    }
    return IsoUtcDate(static_cast<long long>(std::time(nullptr)));
}

// Falls back to the path as given when no absolute form comes back, so the header still names the
// file.
std::string ShownAbsolute(const std::string& path) {
    std::string absolute = AbsolutePath(path);
    return absolute.empty() ? path : absolute;
}

// A file the page was made from, with its digest, or why it has none.
PageSourceFile SourceFile(const std::string& role, const std::string& path, bool found) {
    PageSourceFile file{role, ShownAbsolute(path), "", ""};
    std::string error;
    // A file told as not found is never opened. `missing` stays empty only when the digest was
    // computed.
    if (!found)
        file.missing = "not found";
    else if (!FileSha256Hex(path, file.sha256, error))
        file.missing = "cannot be read: " + error;
    return file;
}

}  // namespace

// The panel's files are the panel directory's own, as the user keeps them; the library reads
// copies of them (TempDir made the run's own).
PageSource SourceOfPage(const Host& host) {
    const Options& options = host.options;
    PageSource source;
    source.version = "joblist " JOBLIST_VERSION;
    source.library = LibraryVersionLine(options.library);
    // Takes off the nine characters of the label, and only where the line starts with it; another
    // line is kept whole.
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
    // With the menu off, `found` is false whatever the settings say, so the language file is not
    // hashed; the "not found" this leaves is then replaced by the real reason.
    PageSourceFile language = SourceFile("language file", settings.languageFilePath,
                                         network.menuOn && settings.languageFileFound);
    if (!network.menuOn)
        language.missing = "not read: the channel menu is off";
    source.panelFiles.push_back(language);
    // Passed as found without a look: if the file is gone, the header says that it cannot be read,
    // with the error, and not "not found".
    if (!options.ncVariables.empty())
        source.ncVariables = SourceFile("NC variables", options.ncVariables, true);
    return source;
}

namespace {

// The page takes the CommandFile's place on stdout, a job list at a time; the summary stays on
// stderr.
class PageReporter : public Reporter {
  public:
    int Session(Host& host, const SessionReport& report) override {
        WarnLeftOut(host, report);
        if (!report.failure.empty())
            host.messages.Error(report.failure);
        JobPageWriter writer(stdout, report.command, report.jobList, SourceOfPage(host), false);
        writer.File({report.jobList, SessionSummary(report.result, report.lines), report.failure,
                     report.kept, &report.diagnostics, report.leftOut,
                     KeptCount(host.options.warningsKept), report.analysis});
        writer.Finish(report.status);
        host.messages.ReportPrinted();
        // The page goes out before the summary is written to stderr, which keeps the two in order
        // where both reach one terminal.
        std::fflush(stdout);
        // The failure was told before the page; FinishSession would tell it a second time.
        if (!report.failure.empty())
            return report.status;
        return FinishSession(host, report);
    }
    void CheckBegin(Host& host, const std::vector<std::string>& jobLists) override {
        // The writer is made here and not in the constructor because it needs the host and the
        // names. One job list gives its own name as the title, three give "3 job lists", and only
        // several set the last argument.
        page_.emplace(
            stdout, "check",
            jobLists.size() == 1 ? jobLists[0] : std::to_string(jobLists.size()) + " job lists",
            SourceOfPage(host), jobLists.size() > 1);
    }
    void CheckFile(Host& host, const CheckFileReport& file) override {
        // Without an analysis there are no counts or lines to pass on, and the return keeps the
        // null pointer from being dereferenced below.
        if (file.checked == nullptr) {
            host.messages.Error(file.failure);
            page_->File({file.jobList, "not checked", file.failure, "", nullptr, 0, 0, nullptr});
            return;
        }
        const JobListAnalysis& checked = *file.checked;
        page_->File({file.jobList, CheckSummary(checked), file.failure, "", &checked.diagnostics,
                     checked.warningsLeftOut, checked.keptWarnings, &checked.lines});
        std::fflush(stdout);
        // One line on stderr for each job list: the failure if there is one, else the summary.
        if (!file.failure.empty())
            host.messages.Error(file.failure);
        else
            std::fprintf(stderr, "%s: %s\n", ControlsEscaped(file.jobList).c_str(),
                         CheckSummary(checked).c_str());
    }
    // The failures go unused here, since CheckFile tells each job list's failure as it comes.
    void CheckEnd(Host&, int status, const std::vector<std::string>&) override {
        page_->Finish(status);
    }

  private:
    std::optional<JobPageWriter> page_;
};

}  // namespace

std::unique_ptr<Reporter> MakePageReporter() {
    return std::make_unique<PageReporter>();
}

}  // namespace joblist_tool
