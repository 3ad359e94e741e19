// Fuzz target: the portable profile reader over fuzzed INI text and queries, parsed directly and
// read through the file cache, which must answer exactly as a fresh parse does.
// Input: flags (bit 0 no section, bit 1 no key, bit 2 no default, bit 3 also through the file
// cache), the buffer size, the section, key and default as lines, then the file's bytes.
#include <stdlib.h>

#include <memory>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "profile/profile_files.h"
#include "profile/profile_reader.h"

namespace {

enum Flags : uint8_t {
    kNoSection = 1 << 0,
    kNoKey = 1 << 1,
    kNoDefault = 1 << 2,
    kThroughFile = 1 << 3,  // also read the text as a file, through the cache
};

struct Query {
    const char* section;
    const char* key;
    const char* defaultValue;
    uint32_t size;
};

// The answer in a block of exactly the asked size, so a write at or past its end is reported.
std::string ReadThrough(const Query& query, const profile::ParsedProfile* parsed,
                        const char* fileName, uint32_t* count) {
    std::unique_ptr<char[]> buffer(new char[query.size]);
    memset(buffer.get(), 0x55, query.size);
    if (fileName == nullptr) {
        *count = profile::ReadProfileString(parsed, query.section, query.key, query.defaultValue,
                                            buffer.get(), query.size);
    } else {
        *count = profile::ProfileString()(query.section, query.key, query.defaultValue,
                                          buffer.get(), query.size, fileName);
    }
    FUZZ_CHECK(*count < query.size);
    FUZZ_CHECK(buffer[*count] == '\0');
    return std::string(buffer.get(), *count);
}

const std::string& ProfileFolder() {
    static const std::string folder = [] {
        const std::string& path = fuzzing::ScratchFolder::Path();
        setenv(platform::kProfileDirectoryVariable, path.c_str(), 1);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = ProfileFolder();
    fuzzing::InputReader input(data, size);
    uint8_t flags = input.TakeByte();
    uint32_t bufferSize = 1 + input.TakeByte() % 64;
    std::string section = input.TakeLine();
    std::string key = input.TakeLine();
    std::string defaultValue = input.TakeLine();
    std::string content = input.TakeRest();

    Query query = {(flags & kNoSection) != 0 ? nullptr : section.c_str(),
                   (flags & kNoKey) != 0 ? nullptr : key.c_str(),
                   (flags & kNoDefault) != 0 ? nullptr : defaultValue.c_str(), bufferSize};

    profile::ParsedProfile parsed;
    if (!parsed.Parse(content.data(), content.size()))
        return 0;
    for (uint32_t s = 0; s < parsed.SectionCount(); ++s)
        FUZZ_CHECK(parsed.SectionAt(s).name != nullptr);
    uint32_t direct = 0;
    std::string answer = ReadThrough(query, &parsed, nullptr, &direct);
    uint32_t number = profile::ReadProfileInt(&parsed, query.section, query.key, -1);
    if ((flags & kThroughFile) == 0)
        return 0;

    // The same file through the cache: the first read parses it, the second is answered from the
    // cache; both must say what the direct parse said.
    profile::ResetProfileCache();
    fuzzing::WriteWholeFile(folder + "/fuzz.ini", content);
    for (int round = 0; round < 2; ++round) {
        uint32_t cached = 0;
        FUZZ_CHECK(ReadThrough(query, nullptr, "fuzz.ini", &cached) == answer);
        FUZZ_CHECK(cached == direct);
        FUZZ_CHECK(profile::ProfileInt()(query.section, query.key, -1, "fuzz.ini") == number);
    }
    FUZZ_CHECK(profile::ProfileParseCount() == 1);
    // A bare name is looked up regardless of case, as in the Windows directory.
    FUZZ_CHECK(profile::ProfileInt()(query.section, query.key, -1, "FUZZ.INI") == number);
    return 0;
}
