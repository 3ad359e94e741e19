#include "analysis/diagnostic.h"

namespace joblist_tool {

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::kError:
            return "error";
        case Severity::kWarning:
            return "warning";
        case Severity::kNote:
            break;
    }
    return "note";
}

}  // namespace joblist_tool
