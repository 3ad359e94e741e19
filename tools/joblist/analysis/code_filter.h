// Which findings a check reports: --select keeps only the codes it names, --ignore leaves out
// those it names, over the codes of the warning table and the results of a faulty line.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace joblist_tool {

struct CodeFilter {
    std::vector<std::string> select;  // empty: every code
    std::vector<std::string> ignore;

    bool Keeps(const std::string& code) const {
        auto named = [&code](const std::vector<std::string>& codes) {
            return std::find(codes.begin(), codes.end(), code) != codes.end();
        };
        return (select.empty() || named(select)) && !named(ignore);
    }
};

// Every code a diagnostic can carry, each once: the results of a faulty line (JOB_BAD_CHANNEL),
// then the codes of the warning table in its order.
const std::vector<std::string>& DiagnosticCodes();

// Empty when `code` is one of them; else why not, with the nearest known code.
std::string UnknownCodeReason(const std::string& code);

}  // namespace joblist_tool
