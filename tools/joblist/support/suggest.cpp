// Small edit distances for "did you mean".
#include "support/suggest.h"

#include <algorithm>

#include "common/text.h"

namespace joblist_tool {
namespace {

constexpr size_t kMaxSuggestionDistance = 2;

}  // namespace

size_t EditDistance(const std::string& a, const std::string& b) {
    // Three rows suffice for the transposition step.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    // Turning an empty text into the first j characters of `b` takes j insertions; with `a` empty
    // this row is already the answer.
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = text::ToUpperAscii(a[i - 1]) == text::ToUpperAscii(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two swapped neighbours cost one edit on top of the row two back: for JBO and JOB,
            // before[1] is 0 at the last cell, so the result is 1, not 2.
            if (i > 1 && j > 1 && text::ToUpperAscii(a[i - 1]) == text::ToUpperAscii(b[j - 2]) &&
                text::ToUpperAscii(a[i - 2]) == text::ToUpperAscii(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // The order matters: `before` takes the last row, `previous` the new one, and the oldest
        // row is left in `current` to be overwritten.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::vector<std::string> Suggestions(const std::string& word,
                                     const std::vector<std::string>& candidates) {
    size_t best = kMaxSuggestionDistance + 1;
    std::vector<std::string> nearest;
    for (const std::string& candidate : candidates) {
        size_t distance = EditDistance(word, candidate);
        // The word is known, perhaps in another case, so even candidates already collected are
        // dropped.
        if (distance == 0)
            return {};
        if (distance >= word.size() || distance > best)
            continue;
        if (distance < best) {
            // A nearer candidate throws out those collected at a greater distance; equally near
            // ones stay in the order given.
            best = distance;
            nearest.clear();
        }
        if (std::find(nearest.begin(), nearest.end(), candidate) == nearest.end())
            nearest.push_back(candidate);
    }
    return nearest;
}

std::string SuggestionText(const std::vector<std::string>& suggestions) {
    std::string text;
    for (size_t i = 0; i < suggestions.size(); ++i) {
        // Three names give 'A', 'B' or 'C': the comma comes before the second, "or" before the
        // last.
        if (i > 0)
            text += i + 1 == suggestions.size() ? " or " : ", ";
        text += "'" + suggestions[i] + "'";
    }
    return text;
}

}  // namespace joblist_tool
