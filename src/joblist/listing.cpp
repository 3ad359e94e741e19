// Listed lines into command lines, one per target.
#include "joblist/listing.h"

#include <cstring>

#include "common/field_sizes.h"
#include "joblist/job_observer.h"
#include "settings/settings.h"

namespace {

// Cuts a listed line in place into its program path and its comment (null when it has none).
char* TakeListedProgram(char* line, ListedLineForm lineForm, const char** comment) {
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[--length] = '\0';
    // The comment is cut off before the tail is looked for, so a "-" inside it cannot be taken for
    // the start of the tail.
    char* hash = static_cast<char*>(memchr(line, '#', length));
    *comment = nullptr;
    if (hash != nullptr) {
        *hash = '\0';
        *comment = hash + 1;
    }
    if (lineForm == ListedLineForm::kServiceTailCut) {
        // The last "-" counts, so "PART-1.MPF - 120" becomes "PART-1.MPF" and keeps its own
        // hyphen.
        char* dash = strrchr(line, '-');
        if (dash != nullptr) {
            *dash = '\0';
            // The first test keeps dash[-1] inside the buffer when the line begins with "-"; such
            // a line ends up empty and is skipped.
            if (dash != line && dash[-1] == ' ')
                dash[-1] = '\0';
        }
    }
    return line;
}

// Matches anywhere in the path, directory names included.
bool NamesJobFile(const char* path) {
    return strstr(path, ".job") != nullptr || strstr(path, ".JOB") != nullptr;
}

bool Skipped(const char* program, ListedLineForm lineForm) {
    if (program[0] == '\0')
        return true;
    return lineForm == ListedLineForm::kServiceTailCut && NamesJobFile(program);
}

}  // namespace

void WriteListedCommands(platform::Stream& commandFile, const CommandForm& form,
                         ListedLineForm lineForm, const CommandTargets& targets, int first,
                         int end) {
    platform::Stream listing;
    bool listed = false;
    if (!listing.Open(gModuleSettings.ListingFilePath, platform::StreamMode::ReadText)) {
        ObserveNote(LineNote::kNothingListed);
        return;
    }
    char line[kListingLineSize];
    while (listing.ReadLine(line, sizeof line)) {
        const char* comment;
        const char* program = TakeListedProgram(line, lineForm, &comment);
        if (Skipped(program, lineForm))
            continue;
        // Set after the skip test, so a listing of blank lines and left-out job files still counts
        // as nothing listed.
        listed = true;
        // Plain: the read ends at the first line feed, and the program ends before it.
        TextPiece file = {program, strlen(program), true};
        // Commands are grouped by program: programs A and B with targets 0 and 1 give A0, A1, B0,
        // B1.
        for (int i = first; i < end; ++i) {
            CommandSuffixes suffixes;
            suffixes.ncName = NcSuffixOf(targets, i);
            suffixes.comment = CommentSuffixOf(targets, comment);
            // The program and comment are views into the line buffer, so they must be written
            // before the next read. A false return ends the whole listing without a note.
            if (!WriteProgramCommandLine(commandFile, form.kind, form.head, {nullptr, 0, true},
                                         file, form.afterPath, suffixes)) {
                return;
            }
        }
    }
    if (!listed)
        ObserveNote(LineNote::kNothingListed);
}
