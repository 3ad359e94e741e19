// Fuzz target: the subprogram merge over fuzzed saved and temporary files, against a model of
// its contract, with an optional fault of the stream layer.
// Input: flags (bit 0 saved file exists, bit 1 temporary file exists, bit 2 inject a fault,
// bit 3 the fault stays), the fault's operation and call, the saved file's name as a line, the
// saved content up to a line "@@", then the temporary content.
#include <sys/stat.h>

#include "common/text.h"
#include "fuzz_support.h"
#include "merge/subprogram_merge.h"
#include "platform/faults.h"
#include "platform/stream.h"

namespace {

namespace faults = platform::faults;

enum Flags : uint8_t {
    kSavedExists = 1 << 0,
    kTemporaryExists = 1 << 1,
    kInjectFault = 1 << 2,
    kPermanentFault = 1 << 3,
};

// Letters, digits, "_" and "." only: a fuzzed name must not leave the folder. A name of dots
// alone would name the folder itself.
std::string SafeName(const std::string& name) {
    std::string safe;
    for (char c : name.substr(0, 200)) {  // longer than any path the merge accepts
        bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        safe += plain ? c : '_';
    }
    if (safe.find_first_not_of('.') == std::string::npos)
        safe = "P" + safe;
    return safe;
}

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

struct Outcome {
    int16_t result;
    std::string saved;
    bool temporaryDeleted;
};

// The contract: the first "M17" of the last 512 bytes (before any NUL there) is where the
// temporary content goes, and the saved file ends where it ends; an empty one changes nothing.
Outcome Expected(const std::string& windowsPath, const std::string& temporaryWindowsPath,
                 bool savedExists, const std::string& saved, bool temporaryExists,
                 const std::string& temporary) {
    Outcome unchanged = {0, saved, false};
    if (windowsPath.size() > 127 || temporaryWindowsPath.empty() ||
        temporaryWindowsPath.size() > 127 ||
        text::EqualsIgnoreCase(windowsPath.c_str(), temporaryWindowsPath.c_str()) || !savedExists)
        return unchanged;
    size_t window = saved.size() < 512 ? saved.size() : 512;
    std::string tail = saved.substr(saved.size() - window);
    tail = tail.substr(0, tail.find('\0'));
    size_t found = tail.find("M17");
    if (found == std::string::npos)
        return {1, saved, true};
    if (!temporaryExists)
        return unchanged;
    if (temporary.empty())
        return {1, saved, true};
    return {1, saved.substr(0, saved.size() - window + found) + temporary, true};
}

// "TMP." and the text after the last dot of the whole path, in the saved file's folder; empty
// when the extension does not fit its 11 characters.
std::string TemporaryPathOf(const std::string& folder, const std::string& name) {
    std::string path = folder + "\\" + name;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot - 1 > 11)
        return "";
    return folder + "\\TMP." + path.substr(dot + 1);
}

// The journal beside the saved file: "TMP~" and the extension, its separators as "~".
std::string JournalPathOf(const std::string& folder, const std::string& temporaryPath) {
    if (temporaryPath.empty())
        return "";
    std::string name = temporaryPath.substr(folder.size() + 1);
    name[3] = '~';
    for (char& c : name) {
        if (c == '\\' || c == '/')
            c = '~';
    }
    return folder + "\\" + name;
}

std::string Native(const std::string& windowsPath) {
    std::string native = windowsPath;
    for (char& c : native) {
        if (c == '\\')
            c = '/';
    }
    return native;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzzing::ScratchFolder::Path();
    fuzzing::InputReader input(data, size);
    uint8_t flags = input.TakeByte();
    uint8_t faultOperation = input.TakeByte();
    uint8_t faultCall = input.TakeByte();
    std::string name = SafeName(input.TakeLine());
    std::string saved = input.TakeUntil("\n@@\n");
    std::string temporary = input.TakeRest();

    std::string savedPath = folder + "\\" + name;
    std::string temporaryPath = TemporaryPathOf(folder, name);
    std::string journalPath = JournalPathOf(folder, temporaryPath);
    bool savedExists = (flags & kSavedExists) != 0;
    bool temporaryExists = (flags & kTemporaryExists) != 0 && !temporaryPath.empty();
    if (savedExists)
        fuzzing::WriteWholeFile(Native(savedPath), saved);
    else
        saved.clear();
    if (temporaryExists && temporaryPath != savedPath)
        fuzzing::WriteWholeFile(Native(temporaryPath), temporary);
    if (temporaryPath == savedPath) {  // the saved file is its own temporary file
        temporaryExists = savedExists;
        temporary = saved;
    }

    faults::Reset();
    int openBefore = faults::OpenStreamCount();
    bool faulty = (flags & kInjectFault) != 0;
    bool permanent = (flags & kPermanentFault) != 0;
    if (faulty) {
        auto operation =
            static_cast<platform::FaultOperation>(faultOperation % platform::kStreamOperationCount);
        faults::FailNth(operation, 1 + faultCall % 8, permanent);
    }
    int16_t result = MergeSubprogram(savedPath.c_str());
    faults::Reset();

    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(faults::OpenStreamCount() == openBefore);
    Outcome expected =
        Expected(savedPath, temporaryPath, savedExists, saved, temporaryExists, temporary);
    FUZZ_CHECK(Exists(Native(savedPath)) == savedExists);  // never created, never deleted
    std::string savedAfter = fuzzing::ReadWholeFile(Native(savedPath));
    bool temporaryLeft = !temporaryPath.empty() && Exists(Native(temporaryPath));
    if (!faulty) {
        FUZZ_CHECK(result == expected.result);
        FUZZ_CHECK(savedAfter == expected.saved);
        if (temporaryExists)
            FUZZ_CHECK(temporaryLeft == !expected.temporaryDeleted);
    } else if (result == 1) {
        // Only the delete of the temporary file may fail unreported.
        FUZZ_CHECK(savedAfter == expected.saved);
    } else {
        // Nothing is lost: the new content is still in the temporary file, and one passing fault
        // cannot also spoil the undo of the copy.
        if (temporaryExists)
            FUZZ_CHECK(temporaryLeft && fuzzing::ReadWholeFile(Native(temporaryPath)) == temporary);
        if (!permanent)
            FUZZ_CHECK(savedAfter == saved);
        // The same call once more, without the fault, finishes or redoes that merge: once.
        int16_t repeated = MergeSubprogram(savedPath.c_str());
        FUZZ_CHECK(repeated == expected.result);
        if (savedExists)
            FUZZ_CHECK(fuzzing::ReadWholeFile(Native(savedPath)) == expected.saved);
    }
    FUZZ_CHECK(faulty || journalPath.empty() || !Exists(Native(journalPath)));

    remove(Native(savedPath).c_str());
    if (!temporaryPath.empty()) {
        remove(Native(temporaryPath).c_str());
        remove(Native(journalPath).c_str());
    }
    return 0;
}
