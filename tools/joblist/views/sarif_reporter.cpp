#include "views/sarif_reporter.h"

#include <cstdio>

#include "host/host.h"
#include "views/report_words.h"
#include "views/sarif.h"
#include "views/text_view.h"

namespace joblist_tool {
namespace {

// The log takes the CommandFile's place on stdout; the summary stays on stderr. A failure is
// told first, so that the log holds it.
class SarifReporter : public Reporter {
  public:
    int Session(Host& host, const SessionReport& report) override {
        WarnLeftOut(host, report);
        if (!report.failure.empty())
            host.messages.Error(report.failure);
        std::printf("%s\n", SarifLog(report.diagnostics, report.status, host.messages).c_str());
        host.messages.ReportPrinted();
        std::fflush(stdout);
        if (!report.failure.empty())
            return report.status;
        return FinishSession(host, report);
    }
    void CheckFile(Host& host, const CheckFileReport& file) override {
        if (file.checked == nullptr)
            return;
        const JobListAnalysis& checked = *file.checked;
        all_.insert(all_.end(), checked.diagnostics.begin(), checked.diagnostics.end());
        // Told on stderr and among the log's notifications, which it is printed with.
        if (checked.warningsLeftOut > 0)
            host.messages.Warn(
                LeftOutMessage(file.jobList, checked.warningsLeftOut, checked.keptWarnings));
    }
    void CheckEnd(Host& host, int status, const std::vector<std::string>& failures) override {
        for (const std::string& failure : failures)
            host.messages.Error(failure);
        std::printf("%s\n", SarifLog(all_, status, host.messages).c_str());
        host.messages.ReportPrinted();
    }

  private:
    std::vector<JobDiagnostic> all_;
};

}  // namespace

std::unique_ptr<Reporter> MakeSarifReporter() {
    return std::make_unique<SarifReporter>();
}

}  // namespace joblist_tool
