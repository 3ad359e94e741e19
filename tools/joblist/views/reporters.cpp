/*
 * Picks the reporter for the chosen output format and gives all of them a default way to tell
 * applied fixes, as text on stderr.
 */
#include "views/reporters.h"

#include <cstdio>

#include "views/json_reporter.h"
#include "views/page_reporter.h"
#include "views/sarif_reporter.h"
#include "views/text_reporter.h"
#include "views/text_view.h"

namespace joblist_tool {

void Reporter::Fixed(Host&, const std::string& jobList, const std::vector<AppliedFix>& fixes) {
    std::fputs(FixedText(jobList, fixes).c_str(), stderr);
}

std::unique_ptr<Reporter> MakeReporter(const Options& options) {
    switch (options.format) {
        case OutputFormat::kJson:
            return MakeJsonReporter();
        case OutputFormat::kSarif:
            return MakeSarifReporter();
        case OutputFormat::kHtml:
            return MakePageReporter();
        // Leaves the switch so that the text reporter is also the answer for a value outside the
        // enumerators.
        case OutputFormat::kText:
            break;
    }
    return MakeTextReporter(options);
}

}  // namespace joblist_tool
