// "Did you mean": the known names within a small edit distance of a mistyped one.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// Optimal-string-alignment distance (Levenshtein with adjacent transpositions), ASCII letters
// compared without regard to case.
size_t EditDistance(const std::string& a, const std::string& b);

// The candidates nearest to `word`, at most 2 edits away and fewer edits than `word` has
// characters; none when `word` equals one of them without regard to case.
std::vector<std::string> Suggestions(const std::string& word,
                                     const std::vector<std::string>& candidates);

// "'A'", "'A' or 'B'", ...; empty for no suggestion.
std::string SuggestionText(const std::vector<std::string>& suggestions);

}  // namespace joblist_tool
