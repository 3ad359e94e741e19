/*
 * Turns a LineNote into its message text or short code by using the note's value as an index into
 * one table, so the rows must stand in the enum's order. It also holds the observer pointer, which
 * starts null, so nothing is reported until a tool sets it.
 */
#include "joblist/job_observer.h"

JobObserver* gJobObserver = nullptr;

namespace {

struct NoteWords {
    // Not unique: three notes share "ignored-argument", so a code alone does not identify its
    // note.
    const char* code;
    const char* text;
};

// A note that the command shows as a warning has the warning's code, so that one condition is
// named by one code wherever it is shown.
constexpr NoteWords kNoteWords[] = {
    {"select-outside-select-mode", "SELECT lines write nothing in a run whose mode is not select"},
    {"missing-program", "the file service does not have the program; the line is left out"},
    {"channel-not-assigned",
     "the NC variable service answers that the channel is not assigned; the line is left out"},
    {"no-nc-variable-service",
     "no NC variable service could be bound for the NC; the line is left out"},
    {"no-file-service", "a wildcard is listed by the file service, and there is none"},
    {"nothing-listed",
     "the listing could not be asked for (no ListingFile path); the wildcard lists nothing"},
    {"nothing-listed", "the listing of the wildcard holds no program; nothing is written"},
    {"channel-not-read",
     "machine-switch mode is off: LOAD and COPY lines do not read their channel argument"},
    {"ignored-argument", "LOAD and COPY lines do not read a fourth token"},
    {"ignored-argument", "a SELECT line reads DISK as its fourth token, nothing else"},
    {"ignored-argument", "the library reads no more than four tokens"},
    {"other-workpiece", "the SELECT line is of another workpiece directory"},
    {"not-scanned", "the scan writes SELECT lines only"},
};

// Compares counts, not order: kNotScanned is 12, so 13 rows are needed. Swapped rows would still
// compile, and a LineNote added after kNotScanned would escape the check.
static_assert(sizeof kNoteWords / sizeof kNoteWords[0] ==
              static_cast<size_t>(LineNote::kNotScanned) + 1);

const NoteWords& WordsOf(LineNote note) {
    return kNoteWords[static_cast<size_t>(note)];
}

}  // namespace

const char* LineNoteText(LineNote note) {
    return WordsOf(note).text;
}

const char* LineNoteCode(LineNote note) {
    return WordsOf(note).code;
}
