/*
 * Looks a warning up in the constant table by its id and builds its texts and diagnostics from the
 * entry. Messages and descriptions go through the same placeholder expansion; a diagnostic also
 * takes its severity and code from the entry.
 */
#include "analysis/warning_table.h"

#include <cstring>
#include <string>

namespace joblist_tool {

// The id is used as the index without a range check; the header's static_assert on the table's
// order is what makes this valid.
const WarningKind& KindOf(Warning id) {
    return kWarningKinds[static_cast<size_t>(id)];
}

namespace {

// The text with %0, %1, ... replaced by the kind's limit, when it names one, and the arguments.
// Built in place: every kept warning of a check comes through here.
std::string Expanded(const WarningKind& kind, const char* text,
                     const std::vector<std::string>& given) {
    std::string limit = kind.limit != 0 ? std::to_string(kind.limit) : std::string();
    // A limit takes %0 and shifts the arguments by one: with a limit and three arguments count is
    // 4, and %3 is given[2].
    size_t first = kind.limit != 0 ? 1 : 0;
    size_t count = first + given.size();
    size_t room = std::strlen(text) + limit.size();
    for (const std::string& argument : given)
        room += argument.size();
    std::string expanded;
    expanded.reserve(room);
    for (const char* c = text; *c != '\0'; ++c) {
        // Reading c[1] stays in bounds, as it is at worst the terminating NUL. A placeholder
        // without an argument is copied as it stands.
        size_t index = c[0] == '%' && c[1] >= '0' && c[1] <= '9' ? size_t(c[1] - '0') : 10;
        if (index < count) {
            expanded += index < first ? limit : given[index - first];
            ++c;
        } else {
            expanded += *c;
        }
    }
    return expanded;
}

}  // namespace

std::string WarningMessage(Warning id, const std::vector<std::string>& arguments) {
    return Expanded(KindOf(id), KindOf(id).message, arguments);
}

std::string WarningDescription(Warning id) {
    return Expanded(KindOf(id), KindOf(id).description, {});
}

JobDiagnostic WarningAt(Warning id, const std::string& file, size_t line, size_t column,
                        const std::vector<std::string>& arguments) {
    const WarningKind& kind = KindOf(id);
    JobDiagnostic diagnostic;
    diagnostic.file = file;
    diagnostic.line = line;
    diagnostic.column = diagnostic.endColumn = column;
    diagnostic.severity = kind.severity;
    diagnostic.message = WarningMessage(id, arguments);
    diagnostic.code = kind.code;
    return diagnostic;
}

}  // namespace joblist_tool
