#include "analysis/warning_table.h"

#include <string>

namespace joblist_tool {

const WarningKind& KindOf(Warning id) {
    return kWarningKinds[static_cast<size_t>(id)];
}

namespace {

// The text with %0, %1, ... replaced by the kind's limit, when it names one, and the arguments.
std::string Expanded(const WarningKind& kind, const char* text,
                     const std::vector<std::string>& given) {
    std::vector<std::string> arguments;
    if (kind.limit != 0)
        arguments.push_back(std::to_string(kind.limit));
    arguments.insert(arguments.end(), given.begin(), given.end());
    std::string expanded;
    for (const char* c = text; *c != '\0'; ++c) {
        size_t index = c[0] == '%' && c[1] >= '0' && c[1] <= '9' ? size_t(c[1] - '0') : 10;
        if (index < arguments.size()) {
            expanded += arguments[index];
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
