/*
 * Turns a warning's id and arguments into a finished diagnostic, using the id as the index into
 * the constant table.
 */
#include "warning_table.h"

namespace joblist_tool {

const WarningKind& KindOf(Warning id) {
    return kWarningKinds[static_cast<size_t>(id)];
}

std::string WarningMessage(Warning id, const std::vector<std::string>& arguments) {
    std::string message;
    for (const char* c = KindOf(id).message; *c != '\0'; ++c) {
        // Index 10 marks plain text, so at most ten arguments may be passed. A placeholder without
        // an argument stays as written: "%0 in %1" with only "A" gives "A in %1".
        size_t index = c[0] == '%' && c[1] >= '0' && c[1] <= '9' ? size_t(c[1] - '0') : 10;
        if (index < arguments.size()) {
            message += arguments[index];
            ++c;
        } else {
            message += *c;
        }
    }
    return message;
}

JobDiagnostic WarningAt(Warning id, const std::string& file, size_t line, size_t column,
                        const std::vector<std::string>& arguments) {
    const WarningKind& kind = KindOf(id);
    return JobDiagnostic{file,      line, column, kind.severity, WarningMessage(id, arguments),
                         kind.code, {}};
}

}  // namespace joblist_tool
