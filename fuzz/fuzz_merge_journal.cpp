// Fuzz target: the merge finding a journal it did not write beside the saved file. The harness
// fixes up what the fuzzer could not guess (the files' identities, the temporary file's size and
// time, the checksum, the commit mark), so fuzzed fields get past those checks.
// Input: flags (bit 0 the saved and temporary files' identities, bit 1 the temporary file's size
// and time, bit 2 the checksum, bit 3 a commit mark, bit 4 the magic and version, bit 5 no
// temporary file, bit 6 a journal its group may write, which is never applied), the saved content
// up to a line "@@", the temporary content up to a line "@@", then the journal's bytes.
// Checks: nothing outside the saved file, the temporary file and the journal's names changes; the
// saved file ends as it was, merged, or as the journal's undo of it leaves it (and then maybe
// merged); the temporary file goes only when its content is merged (or there is nothing to merge).
#include <dirent.h>
#include <sys/stat.h>

#include <set>

#include "../tests/common/merge_journal.h"
#include "fuzz_support.h"
#include "merge/subprogram_merge.h"
#include "platform/faults.h"

namespace {

using merge_journal::Merged;

enum Flags : uint8_t {
    kFixIdentities = 1 << 0,
    kFixTemporaryState = 1 << 1,
    kFixChecksum = 1 << 2,
    kCommit = 1 << 3,
    kFixMagic = 1 << 4,
    kNoTemporary = 1 << 5,
    kGroupWritable = 1 << 6,
};

constexpr size_t kFixed = 82;

void PutLittleEndian(std::string* bytes, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        (*bytes)[at + size_t(i)] = static_cast<char>(value >> (8 * i));
}

uint64_t GetLittleEndian(const std::string& bytes, size_t at, int width) {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= uint64_t(static_cast<unsigned char>(bytes[at + size_t(i)])) << (8 * i);
    return value;
}

struct stat StatOf(const std::string& path) {
    struct stat status = {};
    stat(path.c_str(), &status);
    return status;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    DIR* directory = opendir(folder.c_str());
    FUZZ_CHECK(directory != nullptr);
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    closedir(directory);
    return names;
}

void RemoveAll(const std::string& folder) {
    for (const std::string& name : Entries(folder))
        remove((folder + "/" + name).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& scratch = fuzzing::ScratchFolder::Path();
    const std::string folder = scratch + "/WKS";
    mkdir(folder.c_str(), 0700);
    RemoveAll(folder);
    fuzzing::InputReader input(data, size);
    uint8_t flags = input.TakeByte();
    std::string saved = input.TakeUntil("\n@@\n");
    std::string temporary = input.TakeUntil("\n@@\n");
    std::string journal = input.TakeRest().substr(0, 2048);
    bool temporaryExists = (flags & kNoTemporary) == 0;

    const std::string outside = scratch + "/outside.txt";
    fuzzing::WriteWholeFile(outside, "outside\n");
    fuzzing::WriteWholeFile(folder + "/OTHER.MPF", saved);
    fuzzing::WriteWholeFile(folder + "/PART1.SPF", saved);
    if (temporaryExists)
        fuzzing::WriteWholeFile(folder + "/TMP.SPF", temporary);
    else
        temporary.clear();

    if ((flags & kFixMagic) != 0 && journal.size() >= 8)
        journal.replace(0, 8, std::string("JLMERGE\x02", 8));
    if (journal.size() >= kFixed) {
        struct stat savedStatus = StatOf(folder + "/PART1.SPF");
        struct stat temporaryStatus = StatOf(folder + "/TMP.SPF");
        if ((flags & kFixIdentities) != 0) {
            PutLittleEndian(&journal, 24, uint64_t(savedStatus.st_dev), 8);
            PutLittleEndian(&journal, 32, uint64_t(savedStatus.st_ino), 8);
            PutLittleEndian(&journal, 40, uint64_t(temporaryStatus.st_dev), 8);
            PutLittleEndian(&journal, 48, uint64_t(temporaryStatus.st_ino), 8);
        }
        if ((flags & kFixTemporaryState) != 0) {
            PutLittleEndian(&journal, 56, uint64_t(temporaryStatus.st_size), 8);
            PutLittleEndian(&journal, 64,
                            uint64_t(temporaryStatus.st_mtim.tv_sec) * 1000000000 +
                                uint64_t(temporaryStatus.st_mtim.tv_nsec),
                            8);
        }
        size_t body = kFixed + GetLittleEndian(journal, 80, 2) + GetLittleEndian(journal, 78, 2);
        if ((flags & kFixChecksum) != 0 && body <= journal.size()) {
            journal.resize(body);
            uint32_t crc = merge_journal::Crc32(journal);
            merge_journal::Put(&journal, crc, 4);
            if ((flags & kCommit) != 0) {
                journal += "COMMITTD";
                merge_journal::Put(&journal, crc, 4);
            }
        }
    }
    fuzzing::WriteWholeFile(folder + "/TMP~SPF", journal);
    // Whatever the umask: only a journal nobody else may write is applied.
    FUZZ_CHECK(chmod((folder + "/TMP~SPF").c_str(), (flags & kGroupWritable) != 0 ? 0664 : 0644) ==
               0);

    // What an undo as this journal describes it would leave; the saved file itself when the
    // journal cannot describe one.
    std::string undone = saved;
    if (journal.size() >= kFixed) {
        uint64_t position = GetLittleEndian(journal, 16, 8);
        size_t tailLength = size_t(GetLittleEndian(journal, 78, 2));
        size_t nameLength = size_t(GetLittleEndian(journal, 80, 2));
        if (position <= saved.size() && kFixed + nameLength + tailLength <= journal.size())
            undone =
                saved.substr(0, size_t(position)) + journal.substr(kFixed + nameLength, tailLength);
    }

    platform::faults::Reset();
    int16_t result = MergeSubprogram((folder + "\\PART1.SPF").c_str());
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(platform::faults::OpenStreamCount() == 0);

    FUZZ_CHECK(fuzzing::ReadWholeFile(outside) == "outside\n");
    FUZZ_CHECK(fuzzing::ReadWholeFile(folder + "/OTHER.MPF") == saved);
    FUZZ_CHECK(Entries(scratch) == (std::set<std::string>{"WKS", "outside.txt"}));
    for (const std::string& name : Entries(folder)) {
        bool aside = name.size() == 9 && name.compare(0, 8, "TMP~SPF~") == 0 && name[8] >= '1' &&
                     name[8] <= '9';
        FUZZ_CHECK(name == "PART1.SPF" || name == "OTHER.MPF" || name == "TMP.SPF" ||
                   name == "TMP~SPF" || aside);
    }
    std::string after = fuzzing::ReadWholeFile(folder + "/PART1.SPF");
    FUZZ_CHECK(after == saved || after == Merged(saved, temporary) || after == undone ||
               after == Merged(undone, temporary));
    struct stat status;
    bool temporaryGone = temporaryExists && stat((folder + "/TMP.SPF").c_str(), &status) != 0;
    if (temporaryGone)
        FUZZ_CHECK(
            temporary.empty() || Merged(after, temporary) == after ||
            (after.size() >= temporary.size() &&
             after.compare(after.size() - temporary.size(), temporary.size(), temporary) == 0));
    return 0;
}
