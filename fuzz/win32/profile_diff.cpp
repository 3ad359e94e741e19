// Differential fuzzing of the core's profile reader against the system's GetPrivateProfileStringA
// and GetPrivateProfileIntA, run under Wine: generated INI files (seeded, so a run is repeated by
// its seed) and generated requests, each asked of both, the results and every byte of the buffer
// compared. The grammar favours what the two readers could differ in: quotes, blanks around names
// and values, duplicate keys and sections, letter case, lines without '=', comments, trailing
// blanks of defaults, buffers one too small, numbers with tails and prefixes, key and section
// lists. Each file is read three ways: parsed here, through the core's file cache by full path,
// and by bare name from the Windows directory; UTF-16 files and a file mapped to the registry go
// through the cache only, which must leave them to the system (a UTF-16 file read once, to find
// its mark; the mapped file not at all).
// Usage: profile_diff FOLDER SEED FILES [REQUESTS] (FOLDER a Windows path; exit status 1 on a
// difference, each printed with the seed, the file and the request).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "profile/profile_files.h"
#include "profile/profile_reader.h"

namespace {

// splitmix64: small, and the same sequence on every machine.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    template <typename T, size_t N>
    T Pick(const T (&pool)[N]) {
        return pool[Below(N)];
    }

  private:
    uint64_t state_;
};

// Names are drawn from small pools, so that requests hit them in other cases and spacings.
const char* const kSectionNames[] = {"s",      "S",      "sec",     "Sec",        "SEC",     " sec",
                                     "sec ",   "a b",    "a  b",    "x]y",        "[n",      "",
                                     "\xE4ns", "\xC4NS", "chan P1", "param NC01", "conn P1", "own"};
const char* const kKeyNames[] = {
    "k",     "K",  "key",   " key",      "key ", "Key2",    "a b",    ";k",     "",      "\xE4k",
    "\xC4K", "k=", "owner", "LogNCName", "TEXT", "ChanNum", "conn_1", "CONN_2", "IsAGap"};
const char* const kValues[] = {"v",
                               "\"quoted\"",
                               "'single'",
                               "\"unbalanced",
                               "'mixed\"",
                               "\"\"",
                               "''",
                               "\"",
                               " padded  ",
                               "\tt\t",
                               "42abc",
                               "0x1F",
                               "0X1F",
                               "-17",
                               "+5",
                               "abc",
                               "",
                               "0o17",
                               "0b101",
                               " 12",
                               "4294967297",
                               "-0x10",
                               "\"7\"",
                               "1 2",
                               "\xE4\xF6\xFC",
                               "a=b",
                               "; not a comment",
                               "\"a\"b\"",
                               "x\x1A",
                               "0x",
                               "007",
                               "9999999999999999999999999999999"};
const char* const kDefaults[] = {nullptr, "",     "def",    "def  ", "   ",   " ",      "\"dq\"",
                                 "'x'",   "\"un", "  lead", "42",    "d e  ", "\"q\"  "};
const char* const kLineEnds[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
const DWORD kSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 30, 64, 512};

std::string LongValue(Random& random) {
    std::string value;
    uint32_t length = 20 + random.Below(60);
    for (uint32_t i = 0; i < length; ++i)
        value += static_cast<char>('a' + random.Below(26));
    if (random.OneIn(3))
        value = "\"" + value + "\"";
    return value;
}

std::string Spaces(Random& random) {
    static const char* const kBlanks[] = {"", "", "", " ", "  ", "\t", " \t "};
    return random.Pick(kBlanks);
}

std::string GenerateFile(Random& random) {
    std::string text;
    uint32_t lines = 1 + random.Below(40);
    for (uint32_t i = 0; i < lines; ++i) {
        uint32_t kind = random.Below(16);
        if (kind < 3) {
            text += Spaces(random) + "[" + Spaces(random) + random.Pick(kSectionNames) +
                    Spaces(random) + "]" + (random.OneIn(5) ? " trailing" : "");
        } else if (kind == 3) {
            text += ";" + std::string(random.Pick(kKeyNames)) + "=" + random.Pick(kValues);
        } else if (kind == 4) {
            text += random.Pick(kKeyNames);  // a line without '='
        } else if (kind == 5) {
            text += "";  // a blank line
        } else if (kind == 6) {
            text += Spaces(random) + random.Pick(kKeyNames) + Spaces(random) + "=" +
                    Spaces(random) + LongValue(random) + Spaces(random);
        } else {
            text += Spaces(random) + random.Pick(kKeyNames) + Spaces(random) + "=" +
                    Spaces(random) + random.Pick(kValues) + Spaces(random);
        }
        text += random.Pick(kLineEnds);
    }
    if (random.OneIn(4))
        text.erase(text.find_last_not_of("\r\n") + 1);  // no line end at the end
    return text;
}

// The same text in UTF-16 with its byte-order mark, which the Win32 side leaves to the system.
std::string Utf16Of(const std::string& ansi) {
    std::string bytes = "\xFF\xFE";
    std::vector<WCHAR> wide(ansi.size() + 1);
    int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                    wide.data(), static_cast<int>(wide.size()));
    for (int i = 0; i < units; ++i) {
        bytes += static_cast<char>(wide[i] & 0xFF);
        bytes += static_cast<char>(wide[i] >> 8);
    }
    return bytes;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    return CloseHandle(file) && ok;
}

struct Request {
    const char* section;
    const char* key;
    const char* defaultValue;
    DWORD size;
    INT number;  // the default of the integer read
};

Request GenerateRequest(Random& random) {
    Request request;
    request.section = random.OneIn(12) ? nullptr : random.Pick(kSectionNames);
    request.key = random.OneIn(8) ? nullptr : random.Pick(kKeyNames);
    request.defaultValue = random.Pick(kDefaults);
    request.size = random.Pick(kSizes);
    request.number = random.OneIn(2) ? -1 : static_cast<INT>(random.Below(100));
    return request;
}

std::string Shown(const char* text) {
    if (text == nullptr)
        return "(null)";
    std::string shown = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += *c;
        }
    }
    return shown + "\"";
}

std::string Bytes(const std::vector<char>& buffer, DWORD count) {
    std::string shown;
    for (DWORD i = 0; i < count; ++i) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(buffer[i]));
        shown += hex;
    }
    return shown;
}

using StringReader = DWORD (*)(const Request& request, char* buffer, void* context);

// One string read into a buffer of exactly size bytes inside a guarded block: the bytes of the
// whole block are the answer, so a write past the buffer shows as a difference too.
std::vector<char> ReadInto(const Request& request, DWORD* count, StringReader read, void* context) {
    std::vector<char> block(request.size + 8, '\x5A');
    *count = read(request, block.data(), context);
    return block;
}

struct Differences {
    uint64_t seed;
    int count = 0;
    long compared = 0;

    void Compare(int file, const char* how, const Request& request, DWORD expected,
                 const std::vector<char>& expectedBytes, DWORD actual,
                 const std::vector<char>& actualBytes) {
        ++compared;
        if (expected == actual && expectedBytes == actualBytes)
            return;
        if (++count > 20)
            return;
        printf("DIFFERENCE seed %llu file %d (%s): section %s key %s default %s size %lu\n",
               static_cast<unsigned long long>(seed), file, how, Shown(request.section).c_str(),
               Shown(request.key).c_str(), Shown(request.defaultValue).c_str(),
               static_cast<unsigned long>(request.size));
        printf("  system %lu %s\n  reader %lu %s\n", static_cast<unsigned long>(expected),
               Bytes(expectedBytes, request.size + 8).c_str(), static_cast<unsigned long>(actual),
               Bytes(actualBytes, request.size + 8).c_str());
    }

    void CompareNumber(int file, const char* how, const Request& request, UINT expected,
                       UINT actual) {
        ++compared;
        if (expected == actual)
            return;
        if (++count > 20)
            return;
        printf(
            "DIFFERENCE seed %llu file %d (%s, integer): section %s key %s default %d: "
            "system %u reader %u\n",
            static_cast<unsigned long long>(seed), file, how, Shown(request.section).c_str(),
            Shown(request.key).c_str(), request.number, expected, actual);
    }
};

struct FileContext {
    const profile::ParsedProfile* parsed;
    const char* path;
};

DWORD SystemString(const Request& request, char* buffer, void* context) {
    const FileContext& file = *static_cast<FileContext*>(context);
    return GetPrivateProfileStringA(request.section, request.key, request.defaultValue, buffer,
                                    request.size, file.path);
}

DWORD ParsedString(const Request& request, char* buffer, void* context) {
    const FileContext& file = *static_cast<FileContext*>(context);
    return profile::ReadProfileString(file.parsed, request.section, request.key,
                                      request.defaultValue, buffer, request.size);
}

DWORD CachedString(const Request& request, char* buffer, void* context) {
    const FileContext& file = *static_cast<FileContext*>(context);
    return profile::ProfileString()(request.section, request.key, request.defaultValue, buffer,
                                    request.size, file.path);
}

// Asks both readers the same string and integer requests.
void CompareRequests(Differences& differences, int fileIndex, const char* how, FileContext& file,
                     StringReader reader, Random& random, int requests) {
    for (int r = 0; r < requests; ++r) {
        Request request = GenerateRequest(random);
        DWORD expected = 0;
        DWORD actual = 0;
        std::vector<char> expectedBytes = ReadInto(request, &expected, &SystemString, &file);
        std::vector<char> actualBytes = ReadInto(request, &actual, reader, &file);
        differences.Compare(fileIndex, how, request, expected, expectedBytes, actual, actualBytes);
        UINT expectedNumber =
            GetPrivateProfileIntA(request.section, request.key, request.number, file.path);
        UINT actualNumber =
            reader == &ParsedString
                ? profile::ReadProfileInt(file.parsed, request.section, request.key, request.number)
                : profile::ProfileInt()(request.section, request.key, request.number, file.path);
        differences.CompareNumber(fileIndex, how, request, expectedNumber, actualNumber);
    }
}

std::string WindowsDirectory() {
    char folder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    return length > 0 && length < sizeof folder ? std::string(folder, length) : "C:\\windows";
}

// A file named under IniFileMapping is the registry's, whatever is on disk.
bool MapToRegistry(const char* name) {
    std::string key =
        std::string("Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\") + name;
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const char target[] = "USR:Software\\JoblistProfileDiff";
    bool ok = RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(target),
                             sizeof target) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

void Unmap(const char* name) {
    std::string key =
        std::string("Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\") + name;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: profile_diff FOLDER SEED FILES [REQUESTS]\n");
        return 2;
    }
    std::string folder = argv[1];
    uint64_t seed = strtoull(argv[2], nullptr, 10);
    int files = atoi(argv[3]);
    int requests = argc > 4 ? atoi(argv[4]) : 40;
    CreateDirectoryA(folder.c_str(), nullptr);
    Random random(seed);
    Differences differences;
    differences.seed = seed;
    std::string windows = WindowsDirectory();
    int notExact = 0;
    int leftAlone = 0;
    for (int i = 0; i < files; ++i) {
        std::string text = GenerateFile(random);
        // A name of its own for every file: the system's reader keeps files it has read.
        char name[64];
        snprintf(name, sizeof name, "diff_%llu_%d.ini", static_cast<unsigned long long>(seed), i);
        std::string path = folder + "\\" + name;
        bool utf16 = random.OneIn(10);
        if (!WriteWhole(path, utf16 ? Utf16Of(text) : text)) {
            printf("cannot write %s\n", path.c_str());
            return 2;
        }
        FileContext file = {nullptr, path.c_str()};
        if (utf16) {
            // Left to the system after one read that finds the mark: equal answers, and the file
            // not read again for every request.
            int parses = profile::ProfileParseCount();
            CompareRequests(differences, i, "UTF-16, through the cache", file, &CachedString,
                            random, requests / 4);
            if (profile::ProfileParseCount() != parses + 1)
                ++leftAlone;
            DeleteFileA(path.c_str());
            continue;
        }
        profile::ParsedProfile parsed;
        if (!parsed.Parse(text.data(), text.size()) || !parsed.AnsiExact()) {
            ++notExact;
            DeleteFileA(path.c_str());
            continue;
        }
        file.parsed = &parsed;
        CompareRequests(differences, i, "parsed", file, &ParsedString, random, requests);
        CompareRequests(differences, i, "through the cache", file, &CachedString, random,
                        requests / 4);
        // By bare name, as start-up asks: the Windows directory.
        if (random.OneIn(4)) {
            std::string bare = windows + "\\" + name;
            if (WriteWhole(bare, text)) {
                FileContext bareFile = {&parsed, name};
                CompareRequests(differences, i, "bare name, through the cache", bareFile,
                                &CachedString, random, requests / 4);
                DeleteFileA(bare.c_str());
            }
        }
        DeleteFileA(path.c_str());
    }
    // A file mapped to the registry: the cache must not read it.
    const char kMapped[] = "joblist_profile_diff_mapped.ini";
    std::string mappedPath = windows + "\\" + kMapped;
    if (MapToRegistry(kMapped) && WriteWhole(mappedPath, "[s]\r\nk=on disk\r\n")) {
        FileContext file = {nullptr, kMapped};
        int parses = profile::ProfileParseCount();
        CompareRequests(differences, files, "mapped to the registry", file, &CachedString, random,
                        requests / 4);
        if (profile::ProfileParseCount() != parses)
            ++leftAlone;
    } else {
        printf("the registry mapping could not be made\n");
        ++leftAlone;
    }
    Unmap(kMapped);
    DeleteFileA(mappedPath.c_str());

    printf(
        "seed %llu: %d files, %ld answers compared, %d differences, %d files not read "
        "unit for byte, %d fallbacks not taken\n",
        static_cast<unsigned long long>(seed), files, differences.compared, differences.count,
        notExact, leftAlone);
    return differences.count == 0 && notExact == 0 && leftAlone == 0 ? 0 : 1;
}
