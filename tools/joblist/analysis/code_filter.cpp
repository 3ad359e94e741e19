#include "analysis/code_filter.h"

#include <algorithm>

#include "analysis/warning_table.h"
#include "joblist.h"
#include "support/result_codes.h"
#include "support/suggest.h"

namespace joblist_tool {

const std::vector<std::string>& DiagnosticCodes() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> all;
        for (int result : {JOB_NOT_A_COMMAND, JOB_BAD_ARGUMENT, JOB_BAD_CHANNEL})
            all.push_back(ResultName(result));
        for (const WarningKind& kind : kWarningKinds) {
            if (std::find(all.begin(), all.end(), kind.code) == all.end())
                all.push_back(kind.code);
        }
        return all;
    }();
    return codes;
}

std::string UnknownCodeReason(const std::string& code) {
    const std::vector<std::string>& codes = DiagnosticCodes();
    if (std::find(codes.begin(), codes.end(), code) != codes.end())
        return "";
    std::string reason = "unknown code '" + code + "'";
    // Codes are matched as written; one that differs only in case is the one meant.
    std::vector<std::string> caseOnly;
    for (const std::string& known : codes) {
        if (EditDistance(code, known) == 0)
            caseOnly.push_back(known);
    }
    std::string nearest = SuggestionText(caseOnly.empty() ? Suggestions(code, codes) : caseOnly);
    if (!nearest.empty())
        return reason + "; did you mean " + nearest + "?";
    std::string all;
    for (const std::string& known : codes)
        all += (all.empty() ? "" : ", ") + known;
    return reason + "; the codes are " + all;
}

}  // namespace joblist_tool
