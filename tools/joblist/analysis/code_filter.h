// Which findings a check reports: --select keeps only the codes it names, --ignore leaves out
// those it names, over the codes of the warning table and the results of a faulty line.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace joblist_tool {

struct CodeFilter {
    std::vector<std::string> select;  // empty: every code
    std::vector<std::string> ignore;

    // A view: every warning line asks, and a code is longer than a short string holds in place.
    bool Keeps(std::string_view code) const {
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
