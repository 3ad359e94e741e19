// The result-code table, generated at configure time from the enum comments of joblist.h.
#include "support/result_codes.h"

#include <cstring>

#include "joblist.h"

namespace joblist_tool {
namespace {

struct ResultRow {
    int code;
    const char* name;
    const char* meaning;
};

// Being constexpr, the rows can point only to static text, so the pointers handed out below stay
// valid for the whole run.
constexpr ResultRow kResultRows[] = {
#include "result_meanings.inc"
};

// Searches from the top, so the first row wins if a code occurs twice; null lets each caller
// choose its own fallback text.
const ResultRow* FindRow(int code) {
    for (const ResultRow& row : kResultRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

}  // namespace

const char* ResultName(int code) {
    const ResultRow* row = FindRow(code);
    return row != nullptr ? row->name : "JOB_UNKNOWN";
}

const char* ResultMeaning(int code) {
    const ResultRow* row = FindRow(code);
    return row != nullptr ? row->meaning : "a result the library does not document";
}

// Compares the exact spelling, case included, and returns null instead of a fallback so that the
// caller can tell an unknown name.
const char* ResultMeaningOfName(const char* name) {
    for (const ResultRow& row : kResultRows) {
        if (std::strcmp(row.name, name) == 0)
            return row.meaning;
    }
    return nullptr;
}

}  // namespace joblist_tool
