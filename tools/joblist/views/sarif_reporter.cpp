#include "views/sarif_reporter.h"

#include <cstdio>

#include "host/host.h"
#include "views/report_words.h"
#include "views/sarif.h"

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
    void CheckFile(Host&, const CheckFileReport& file) override {
        if (file.checked != nullptr)
            all_.insert(all_.end(), file.checked->diagnostics.begin(),
                        file.checked->diagnostics.end());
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
