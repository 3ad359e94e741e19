// profile-answer: answers profile oracle query rows (stdin) through the native profile reader and
// prints answer rows (stdout), so that any set of rows can be checked against the Win32 answers.
//
// Each S row calls the string function twice on a buffer of exactly `size` bytes followed by a
// guard, preset once to 0xAA and once to 0x55; the bytes equal after both calls are the written
// ones. Disagreeing calls, a write past `size` or written bytes that are not one prefix are
// reported on stderr and make the exit status 1. PROFILE_WINDIR names the folder of bare names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "oracle_rows.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "profile/profile_files.h"

namespace {

// Turns each input row into one output row: ParseQuery splits and decodes the line into a Query,
// AnswerString or AnswerInt runs the native reader on it, and main prints the re-escaped query
// followed by four answer columns. A column that does not apply to the function holds "-".
// Problems do not stop the run; they go through Problem, whose counter main turns into the exit
// status. The folder variable is set before the first row, so the reader is not called until it is
// in place.
constexpr size_t kQueryFields = 7;
constexpr size_t kGuardBytes = 64;
// Keeps a row from asking for a huge buffer, and ensures that adding the guard cannot overflow and
// the cast to DWORD loses nothing.
constexpr unsigned long kLargestSize = 1ul << 24;

struct Query {
    std::string id;
    std::string function;
    oracle_rows::Field file, section, key, defaultValue;
    std::string size;
};

// Keeps null apart from empty: \N gives nullptr, an empty field a pointer to "". The pointer
// borrows from the field, so the Query must outlive the call that uses it.
const char* PointerOf(const oracle_rows::Field& field) {
    return field.null ? nullptr : field.bytes.c_str();
}

int gProblems = 0;

void Problem(const std::string& id, const char* what) {
    std::cerr << "profile-answer: " << id << ": " << what << "\n";
    ++gProblems;
}

bool ParseQuery(const std::string& line, Query* query) {
    std::vector<std::string> fields = oracle_rows::SplitFields(line);
    if (fields.size() != kQueryFields)
        return false;
    oracle_rows::Field decoded[kQueryFields];
    for (size_t i = 0; i < kQueryFields; ++i) {
        if (!oracle_rows::Unescape(fields[i], &decoded[i]))
            return false;
    }
    // The other four fields may be null because a null pointer is a valid argument to test. The
    // size is not checked as a number here, since only S rows use it.
    if (decoded[0].null || decoded[1].null || decoded[6].null)
        return false;
    query->id = decoded[0].bytes;
    query->function = decoded[1].bytes;
    query->file = decoded[2];
    query->section = decoded[3];
    query->key = decoded[4];
    query->defaultValue = decoded[5];
    query->size = decoded[6].bytes;
    return query->function == "S" || query->function == "I";
}

bool ParseUnsigned(const std::string& text, unsigned long* value) {
    // strtoul alone would accept leading blanks and signs, and would turn "-1" into a huge value.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    *value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0;
}

// count, bytes, uint, int of a string query.
std::string AnswerString(const Query& query) {
    unsigned long size = 0;
    if (!ParseUnsigned(query.size, &size) || size > kLargestSize) {
        Problem(query.id, "bad size");
        return "-\t-\t-\t-";
    }
    // The two presets differ in every bit, so a byte nobody wrote can never compare equal. With
    // size 0 the guard still gives the call a real buffer.
    std::vector<unsigned char> first(size + kGuardBytes, 0xAA);
    std::vector<unsigned char> second(size + kGuardBytes, 0x55);
    platform::ProfileStringFunction read = profile::ProfileString();
    DWORD firstCount = read(PointerOf(query.section), PointerOf(query.key),
                            PointerOf(query.defaultValue), reinterpret_cast<char*>(first.data()),
                            static_cast<DWORD>(size), PointerOf(query.file));
    DWORD secondCount = read(PointerOf(query.section), PointerOf(query.key),
                             PointerOf(query.defaultValue), reinterpret_cast<char*>(second.data()),
                             static_cast<DWORD>(size), PointerOf(query.file));
    if (firstCount != secondCount)
        Problem(query.id, "count differs between the two calls");
    for (size_t i = size; i < size + kGuardBytes; ++i) {
        if (first[i] != 0xAA || second[i] != 0x55) {
            Problem(query.id, "wrote past size");
            break;
        }
    }
    // Drops the untouched tail. With size 4 and "ab" plus NUL written, the last bytes are 0xAA and
    // 0x55, so written falls from 4 to 3.
    size_t written = size;
    while (written > 0 && first[written - 1] != second[written - 1])
        --written;
    // The last byte kept is equal in both buffers, so a difference before it means a gap in what
    // was written.
    for (size_t i = 0; i < written; ++i) {
        if (first[i] != second[i]) {
            Problem(query.id, "written bytes are not one prefix");
            break;
        }
    }
    std::string bytes(first.begin(), first.begin() + static_cast<long>(written));
    return std::to_string(firstCount) + "\t" + oracle_rows::Escape(bytes) + "\t-\t-";
}

std::string AnswerInt(const Query& query) {
    // The integer function takes its default by value, so a null has no way to be passed.
    if (query.defaultValue.null) {
        Problem(query.id, "I needs a default");
        return "-\t-\t-\t-";
    }
    INT defaultValue = static_cast<INT>(std::strtol(query.defaultValue.bytes.c_str(), nullptr, 10));
    platform::ProfileIntFunction read = profile::ProfileInt();
    UINT first =
        read(PointerOf(query.section), PointerOf(query.key), defaultValue, PointerOf(query.file));
    UINT second =
        read(PointerOf(query.section), PointerOf(query.key), defaultValue, PointerOf(query.file));
    if (first != second)
        Problem(query.id, "value differs between the two calls");
    // The same 32 bits are shown unsigned and signed: 4294967295 also prints as -1.
    return "-\t-\t" + std::to_string(first) + "\t" + std::to_string(static_cast<INT>(first));
}

std::string EchoQuery(const Query& query) {
    return query.id + "\t" + oracle_rows::Escape(query.function) + "\t" +
           oracle_rows::Escape(query.file) + "\t" + oracle_rows::Escape(query.section) + "\t" +
           oracle_rows::Escape(query.key) + "\t" + oracle_rows::Escape(query.defaultValue) + "\t" +
           oracle_rows::Escape(query.size);
}

}  // namespace

int main() {
    const char* windowsDirectory = std::getenv("PROFILE_WINDIR");
    if (windowsDirectory != nullptr)
        setenv(platform::kProfileDirectoryVariable, windowsDirectory, 1);

    std::string line;
    unsigned long lineNumber = 0;
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        // getline removes only the LF, so rows with CRLF ends would keep a CR in their last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (oracle_rows::IsComment(line))
            continue;
        Query query;
        if (!ParseQuery(line, &query)) {
            // A row that failed to parse may have no usable id, so its line number, counted with
            // comments and empty lines, stands in.
            Problem("line " + std::to_string(lineNumber), "not a query row");
            continue;
        }
        std::string answer = query.function == "S" ? AnswerString(query) : AnswerInt(query);
        std::cout << EchoQuery(query) << "\t" << answer << "\n";
    }
    // Flushing first lets a failed write show in the stream state tested for the exit status.
    std::cout.flush();
    return gProblems == 0 && std::cout ? 0 : 1;
}
