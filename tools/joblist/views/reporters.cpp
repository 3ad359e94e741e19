#include "views/reporters.h"

#include "views/json_reporter.h"
#include "views/page_reporter.h"
#include "views/sarif_reporter.h"
#include "views/text_reporter.h"

namespace joblist_tool {

std::unique_ptr<Reporter> MakeReporter(const Options& options) {
    switch (options.format) {
        case OutputFormat::kJson:
            return MakeJsonReporter();
        case OutputFormat::kSarif:
            return MakeSarifReporter();
        case OutputFormat::kHtml:
            return MakePageReporter();
        case OutputFormat::kText:
            break;
    }
    return MakeTextReporter(options);
}

}  // namespace joblist_tool
