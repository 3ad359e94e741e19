#include "commands/check_fix.h"

#include "analysis/fix_plan.h"
#include "host/host.h"
#include "views/report_words.h"

namespace joblist_tool {

// A fix can bring the next fault of its line to light (a command word mended, its channel
// argument is read): rounds go on while the new analysis offers more, as a user would run --fix
// again, up to a bound that ends edits which would undo each other.
constexpr int kFixRounds = 8;

FixOutcome FixJobList(Host& host, Reporter& reporter, const JobListFile& jobList,
                      const AnalysisRequest& request, const KnownNames& known,
                      JobListAnalysis& checked) {
    FixOutcome outcome;
    for (int round = 0; round < kFixRounds; ++round) {
        std::vector<FixEdit> edits = PlanFixes(checked.diagnostics);
        if (edits.empty())
            return outcome;
        std::vector<AppliedFix> applied;
        std::string reason;
        if (jobList.copy != nullptr)
            reason = "standard input is no file to rewrite";
        else if (ApplyFixes(jobList.path, edits, applied, reason))
            reason.clear();
        if (!reason.empty()) {
            outcome.status = kExitUsage;
            outcome.failure = FixRefusal(jobList.name, reason);
            host.messages.Error(outcome.failure);
            return outcome;
        }
        reporter.Fixed(host, jobList.name, applied);
        checked = AnalyseJobList(host, request, known);
    }
    return outcome;
}

}  // namespace joblist_tool
