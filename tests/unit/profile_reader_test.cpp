// Native profile reader: every recorded Win32 answer of the profile oracle, the file cache, the
// profile folder, and parser cases beyond the oracle's corpus (answers observed under Wine 8).
#include "profile/profile_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "oracle_rows.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "profile/profile_files.h"

namespace {

using namespace std::string_literals;
using oracle_rows::Field;

// JOBLIST_TEST_DATA must expand to a string literal, since it is joined to the folder name by
// literal concatenation at compile time.
const std::string kOracleSet = JOBLIST_TEST_DATA "/profile-oracle";
// Spare bytes behind the size told to the reader, so that a write past that size lands in memory
// the test owns and can inspect.
constexpr size_t kGuardBytes = 32;

// The pointer borrows from the field, so the row has to outlive the call it is passed to. A null
// field and an empty one stay different: the first gives a null argument, the second a pointer to
// "".
const char* PointerOf(const Field& field) {
    return field.null ? nullptr : field.bytes.c_str();
}

// One line of the recorded table. ReadOracleRows fills it by position from eleven columns, so the
// order of the members must match the order of the columns. Numbers stay text and are compared as
// text; just the size and the integer default are converted for the call.
struct OracleRow {
    std::string id;
    std::string function;
    Field file, section, key, defaultValue;
    std::string size;
    std::string count;
    std::string bytes;
    std::string uintValue;
    std::string intValue;
};

// A file that cannot be opened gives an empty vector rather than a failure here, which is why the
// caller asserts that rows came back. A line with the wrong number of fields is reported and
// skipped, and the rest are still read.
std::vector<OracleRow> ReadOracleRows(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<OracleRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (oracle_rows::IsComment(line))
            continue;
        std::vector<std::string> fields = oracle_rows::SplitFields(line);
        EXPECT_EQ(fields.size(), 11u) << line;
        // EXPECT_EQ does not leave the function, so this check is what keeps the loop below from
        // indexing past the end of a short line.
        if (fields.size() != 11)
            continue;
        Field decoded[11];
        // A field that does not unescape fails the test, but its row is still added and run.
        for (size_t i = 0; i < 11; ++i)
            EXPECT_TRUE(oracle_rows::Unescape(fields[i], &decoded[i])) << line;
        rows.push_back(OracleRow{decoded[0].bytes, decoded[1].bytes, decoded[2], decoded[3],
                                 decoded[4], decoded[5], decoded[6].bytes, decoded[7].bytes,
                                 decoded[8].bytes, decoded[9].bytes, decoded[10].bytes});
    }
    return rows;
}

// Runs a test in a current directory and with a profile folder (null: variable unset), and puts
// both back afterwards. The cache starts empty.
class ProfileSurroundings {
  public:
    // The old directory is captured in the initializer list, before the body changes it. The old
    // variable value is copied into a string before SetFolder, because the pointer from getenv may
    // not survive a change of the environment.
    ProfileSurroundings(const std::string& directory, const char* profileFolder)
        : previousDirectory_(std::filesystem::current_path()) {
        const char* previous = getenv(platform::kProfileDirectoryVariable);
        // Kept apart from the text so that an unset variable and one set to "" are each put back
        // as they were.
        hadFolder_ = previous != nullptr;
        if (hadFolder_)
            previousFolder_ = previous;
        std::filesystem::current_path(directory);
        SetFolder(profileFolder);
        // The parse counts in the ProfileFolder tests are absolute numbers, so they depend on the
        // cache and its counter starting afresh here.
        profile::ResetProfileCache();
    }
    ~ProfileSurroundings() {
        std::filesystem::current_path(previousDirectory_);
        SetFolder(hadFolder_ ? previousFolder_.c_str() : nullptr);
        profile::ResetProfileCache();
    }
    // Null removes the variable while "" sets it to empty; BareNamesAreLookedUpInTheProfileFolder
    // tries both. The last argument of setenv makes it replace an existing value.
    static void SetFolder(const char* folder) {
        if (folder == nullptr)
            unsetenv(platform::kProfileDirectoryVariable);
        else
            setenv(platform::kProfileDirectoryVariable, folder, 1);
    }

  private:
    std::filesystem::path previousDirectory_;
    bool hadFolder_ = false;
    std::string previousFolder_;
};

// Calls the string function on a buffer of `size` bytes preset to `preset`, with a guard behind.
struct StringAnswer {
    DWORD count;
    std::vector<unsigned char> buffer;
};

// The reader is told the recorded size, while the buffer is kGuardBytes longer. A recorded size of
// 0 therefore still passes a valid pointer, and a stray write shows up in the guard.
StringAnswer ReadString(const OracleRow& row, unsigned char preset) {
    size_t size = std::stoul(row.size);
    StringAnswer answer{0, std::vector<unsigned char>(size + kGuardBytes, preset)};
    answer.count = profile::ProfileString()(PointerOf(row.section), PointerOf(row.key),
                                            PointerOf(row.defaultValue),
                                            reinterpret_cast<char*>(answer.buffer.data()),
                                            static_cast<DWORD>(size), PointerOf(row.file));
    return answer;
}

// The recorded bytes were written, and nothing else: the rest and the guard keep the preset.
void ExpectWrittenExactly(const StringAnswer& answer, const std::string& bytes,
                          unsigned char preset) {
    // Keeps the copy below inside the part of the buffer the reader was given. A failure returns
    // from this helper alone, so the caller goes on with its next preset or row.
    ASSERT_LE(bytes.size(), answer.buffer.size() - kGuardBytes);
    std::string written(answer.buffer.begin(), answer.buffer.begin() + bytes.size());
    // Both sides are escaped so that NULs and bytes above 0x7F can be read in a failure message.
    EXPECT_EQ(oracle_rows::Escape(written), oracle_rows::Escape(bytes));
    // Runs through the unused part of the buffer and on through the guard. It stops at the first
    // changed byte, so an overrun gives one message instead of dozens.
    for (size_t i = bytes.size(); i < answer.buffer.size(); ++i) {
        if (answer.buffer[i] != preset) {
            ADD_FAILURE() << "byte " << i << " was written";
            break;
        }
    }
}

TEST(ProfileOracle, EveryRecordedRowIsAnsweredAsByWin32) {
    std::vector<OracleRow> rows = ReadOracleRows(kOracleSet + "/expected.tsv");
    ASSERT_FALSE(rows.empty());
    // As the oracle's contract has it: bare names in corpus/, other names relative to the set.
    ProfileSurroundings surroundings(kOracleSet, (kOracleSet + "/corpus").c_str());
    for (const OracleRow& row : rows) {
        SCOPED_TRACE(row.id);
        // Rows marked "I" go to the integer function, and all others are string reads.
        if (row.function == "I") {
            INT defaultValue = static_cast<INT>(std::stol(row.defaultValue.bytes));
            UINT value = profile::ProfileInt()(PointerOf(row.section), PointerOf(row.key),
                                               defaultValue, PointerOf(row.file));
            // The same 32 bits are checked in both readings: a result of 0xFFFFFFFF has to be
            // recorded as 4294967295 and as -1.
            EXPECT_EQ(std::to_string(value), row.uintValue);
            EXPECT_EQ(std::to_string(static_cast<INT>(value)), row.intValue);
            continue;
        }
        // A stray write that happens to equal the preset goes unnoticed. The two presets differ in
        // every bit, so such a byte is caught in the other pass.
        for (unsigned char preset : {0xAA, 0x55}) {
            StringAnswer answer = ReadString(row, preset);
            EXPECT_EQ(std::to_string(answer.count), row.count);
            ExpectWrittenExactly(answer, row.bytes, preset);
        }
    }
}

// A folder of its own for the tests that write profile files.
class ProfileFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "profile-reader-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the real
        // folder name is in pattern only after the call.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder_ = pattern;
        // The folder serves as both current directory and profile folder, so bare names and
        // relative paths lead to the same files until a test calls SetFolder. The object is held
        // by pointer because it can be built only once the folder exists.
        surroundings_.reset(new ProfileSurroundings(folder_, folder_.c_str()));
    }
    void TearDown() override {
        // The surroundings go first, so that the process has left the folder before it is deleted.
        surroundings_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

    // Binary mode keeps the CR LF pairs and the sizes as written. The stream closes on return, so
    // a SetModificationTime call that follows is not undone by a late flush; writing after that
    // call would set a new time.
    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
        out << content;
    }

    // Gives the file a modification time of our choosing, so that no test depends on the clock.
    void SetModificationTime(const std::string& name, long nanoseconds) const {
        // The first entry is the access time and the second the modification time. The seconds are
        // fixed, so two calls differ in their nanoseconds alone.
        struct timespec times[2] = {{1600000000, nanoseconds}, {1600000000, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0), 0);
    }

    // Looks in section "s", where the tests of this fixture keep their keys. The answer "default"
    // means that the key, the section or the file was not found.
    static std::string Value(const char* file, const char* key) {
        char buffer[64];
        profile::ProfileString()("s", key, "default", buffer, sizeof buffer, file);
        return buffer;
    }

    std::string folder_;
    std::unique_ptr<ProfileSurroundings> surroundings_;
};

// Twelve reads, nine of tav.ini and three of NetNames.ini, must cost two parses, one per file. The
// key list counts 4 because "k" and "n" each bring their NUL, while the NUL that closes the list
// is not counted.
TEST_F(ProfileFolder, UnchangedFilesAreParsedOnlyOnce) {
    WriteFile("tav.ini", "[s]\r\nk=1\r\nn=7\r\n");
    WriteFile("NetNames.ini", "[s]\r\nk=2\r\n");
    char list[64];
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Value("tav.ini", "k"), "1");
        EXPECT_EQ(Value("NetNames.ini", "k"), "2");
        EXPECT_EQ(profile::ProfileInt()("s", "n", 0, "tav.ini"), 7u);
        EXPECT_EQ(profile::ProfileString()("s", nullptr, "", list, sizeof list, "tav.ini"), 4u);
        EXPECT_EQ(profile::ProfileParseCount(), 2);
    }
}

// Size and modification time are varied one at a time. "longer" replaces "old" under the same
// time, so just the size tells them apart; "sizeup" has as many letters as "longer", so just the
// nanosecond does. The removed file adds no parse, which leaves the count at 3.
TEST_F(ProfileFolder, AChangedFileIsParsedAgain) {
    WriteFile("tav.ini", "[s]\r\nk=old\r\n");
    SetModificationTime("tav.ini", 100);
    EXPECT_EQ(Value("tav.ini", "k"), "old");

    WriteFile("tav.ini", "[s]\r\nk=longer\r\n");
    SetModificationTime("tav.ini", 100);
    EXPECT_EQ(Value("tav.ini", "k"), "longer") << "a new size";

    WriteFile("tav.ini", "[s]\r\nk=sizeup\r\n");
    SetModificationTime("tav.ini", 101);
    EXPECT_EQ(Value("tav.ini", "k"), "sizeup") << "same size, one nanosecond later";

    std::filesystem::remove(PathOf("tav.ini"));
    EXPECT_EQ(Value("tav.ini", "k"), "default") << "removed";
    EXPECT_EQ(profile::ProfileParseCount(), 3);
}

// The three parses are "old" within the first snapshot, "longer" after it, and "newest" within the
// second. The rewrite in the first snapshot is not parsed until that snapshot has ended.
TEST_F(ProfileFolder, ASnapshotLooksAtEachFileOnceAndLaterReadsSeeChangesAgain) {
    WriteFile("tav.ini", "[s]\r\nk=old\r\n");
    SetModificationTime("tav.ini", 100);
    {
        profile::ProfileSnapshot snapshot;
        EXPECT_EQ(Value("tav.ini", "k"), "old");
        WriteFile("tav.ini", "[s]\r\nk=longer\r\n");
        SetModificationTime("tav.ini", 200);
        EXPECT_EQ(Value("tav.ini", "k"), "old") << "one consistent snapshot";
        {
            profile::ProfileSnapshot nested;
            EXPECT_EQ(Value("tav.ini", "k"), "old") << "a nested scope is the same snapshot";
        }
        // Read after the nested scope has closed, to show that its end does not end the outer
        // snapshot.
        EXPECT_EQ(Value("tav.ini", "k"), "old");
    }
    EXPECT_EQ(Value("tav.ini", "k"), "longer") << "outside the snapshot";
    {
        profile::ProfileSnapshot next;
        // The file is rewritten after the snapshot opens but before its first read, and the new
        // text is expected. A snapshot therefore fixes a file when it is first read, not when the
        // scope begins.
        WriteFile("tav.ini", "[s]\r\nk=newest\r\n");
        SetModificationTime("tav.ini", 300);
        EXPECT_EQ(Value("tav.ini", "k"), "newest") << "a new snapshot looks again";
    }
    EXPECT_EQ(profile::ProfileParseCount(), 3);
}

// Two files with different answers show which place was searched. The folder's file is named in
// capitals, so finding it also needs a lookup that ignores letter case on a file system that
// respects it.
TEST_F(ProfileFolder, BareNamesAreLookedUpInTheProfileFolder) {
    std::filesystem::create_directory(PathOf("windows"));
    WriteFile("windows/TAV.INI", "[s]\r\nk=in the folder\r\n");
    WriteFile("tav.ini", "[s]\r\nk=in the current directory\r\n");

    ProfileSurroundings::SetFolder(PathOf("windows").c_str());
    EXPECT_EQ(Value("tav.ini", "k"), "in the folder") << "letter case of the name differs";
    EXPECT_EQ(Value("./tav.ini", "k"), "in the current directory") << "a path is not a bare name";
    EXPECT_EQ(Value("windows\\Tav.Ini", "k"), "in the folder") << "backslash separates";

    ProfileSurroundings::SetFolder(nullptr);
    EXPECT_EQ(Value("tav.ini", "k"), "in the current directory") << "variable unset";
    ProfileSurroundings::SetFolder("");
    EXPECT_EQ(Value("tav.ini", "k"), "in the current directory") << "variable empty";

    // A missing folder takes the Win32 path of a file that cannot be opened: the raw default.
    ProfileSurroundings::SetFolder(PathOf("nowhere").c_str());
    char buffer[16];
    // tav.ini does exist in the current directory, so getting the default shows there is no
    // fallback to it. Of the seven characters passed, the two trailing blanks go and the quotes
    // stay, which leaves 3.
    EXPECT_EQ(profile::ProfileString()("s", "k", "\"D\"  ", buffer, sizeof buffer, "tav.ini"), 3u);
    EXPECT_STREQ(buffer, "\"D\"");
}

// Parser cases the oracle's corpus does not show; each answer was observed under Wine 8.
struct ParserCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    const char* defaultValue;
    uint32_t size;
    uint32_t count;
    std::string bytes;  // what is written, terminators included
};

// Section s has three empty names. The second directly follows the first and is dropped, while the
// third comes after x and is kept, so the list is nb, vt, ff, empty, x, empty: 3+3+3+1+2+1 = 13.
const std::string kBlanks =
    "[s]\r\nnb=\xa0v\xa0\r\nvt=\x0bv\x0b\r\nff=\x0cw\r\n=a\r\n=b\r\nx=1\r\n=c\r\n"
    "[\x1a t \x0b]\r\nk=t\r\n[ ]\r\nk=blank\r\n";
// The s suffix is needed, since a plain literal would end at its first NUL. In full, the list of
// abc3 takes 4+3+2 bytes and a closing NUL, 10 in all, yet the case with size 10 is expected to be
// cut to a count of 8.
const std::string kLists = "[first]\r\n=e\r\nk=1\r\n[abc3]\r\nabc=1\r\nde=2\r\nf=3\r\n"s +
                           "[nul]\r\nk=ab\0cd\r\nk2 \0x=5\r\n"s;
// The literal is split after \xff because the b that follows is a hex digit and would otherwise be
// taken into the escape.
const std::string kUtf8 =
    "\xef\xbb\xbf[u]\r\nbad=a\xff"
    "b\r\nemoji=\xf0\x9f\x98\x80x\r\nlomega=\xcf\x89\r\neuro=\xe2\x82\xac\r\n"
    "nel=\xc2\x85v\xc2\x85\r\nem=\xe2\x80\x83v\xe2\x80\x83\r\n[\xce\xa9]\r\nk=omega section\r\n";
// After the byte order mark each character is a zero byte followed by its ASCII code, so here too
// the s suffix keeps the text whole.
const std::string kUtf16BigEndian = "\xfe\xff\0[\0b\0]\0\r\0\n\0k\0=\0v\0\r\0\n"s;
// Section a ends with an empty name and b begins with one. If the memory of the last empty name
// carried over the header, "=y" would be dropped and the lookup would give the default.
const std::string kEmptyNames = "[a]\r\nk=1\r\n=x\r\n[b]\r\n=y\r\nm=2\r\n";

// Sizes below 64 are chosen to sit on an edge. With size 9, "abc" and "de" with their NULs use 7
// bytes, and f is not begun in the 2 left; with size 10 it is. For the quoted default, abc and its
// NUL would fill all 4 bytes, but the answer is "ab".
const ParserCase kParserCases[] = {
    {"an empty name right after another is dropped; ^Z and VT are blanks", kBlanks, "s", nullptr,
     "D", 64, 13, "nb\0vt\0ff\0\0x\0\0\0"s},
    {"a no-break space is not trimmed", kBlanks, "s", "nb", "D", 64, 3, "\xa0v\xa0\0"s},
    {"headers are trimmed of ^Z and VT; [ ] has no name", kBlanks, nullptr, nullptr, "D", 64, 4,
     "s\0t\0\0"s},
    {"the asked-for section is trimmed of VT and ^Z", kBlanks, "\x0bs\x1a", "x", "D", 64, 1,
     "1\0"s},
    {"empty-name dropping starts again in each section", kEmptyNames, "b", "", "D", 64, 1, "y\0"s},
    {"list defaults keep their trailing blanks", kBlanks, "nosuch", nullptr, "D  ", 64, 3,
     "D  \0"s},
    {"quoted list defaults lose a character when they just fit", kBlanks, "nosuch", nullptr,
     "\"abc\"", 4, 2, "ab\0"s},
    {"a list starting with an empty name gives the default", kLists, "first", nullptr, "D", 64, 1,
     "D\0"s},
    {"no name is started with two bytes left", kLists, "abc3", nullptr, "D", 9, 7, "abc\0de\0\0"s},
    {"a cut list ends with one NUL", kLists, "abc3", nullptr, "D", 10, 8, "abc\0de\0f\0"s},
    {"a NUL ends a value", kLists, "nul", "k", "D", 64, 2, "ab\0"s},
    {"a NUL ends a key name", kLists, "nul", nullptr, "D", 64, 6, "k\0k2 \0\0"s},
    {"UTF-16 big endian", kUtf16BigEndian, "b", "k", "D", 64, 1, "v\0"s},
    {"an ill-formed UTF-8 byte", kUtf8, "u", "bad", "D", 64, 3, "a?b\0"s},
    {"a character beyond UTF-16's first plane", kUtf8, "u", "emoji", "D", 64, 3, "??x\0"s},
    {"no best fit", kUtf8, "u", "lomega", "D", 64, 1, "?\0"s},
    {"the euro sign", kUtf8, "u", "euro", "D", 64, 1, "\x80\0"s},
    {"C1 controls have no 1252 byte", kUtf8, "u", "nel", "D", 64, 3, "?v?\0"s},
    {"an em space is no blank but fits as one", kUtf8, "u", "em", "D", 64, 3, " v \0"s},
    {"a best-fit section name is listed", kUtf8, nullptr, nullptr, "D", 64, 4, "u\0O\0\0"s},
    {"but not found by its best fit", kUtf8, "O", "k", "D", 64, 1, "D\0"s},
};

// Parses from memory and calls the reader on the result, so neither files, folder nor cache take
// part. The length is passed along with the data because content may hold NULs.
TEST(ProfileParser, CasesBeyondTheCorpus) {
    for (const ParserCase& test : kParserCases) {
        SCOPED_TRACE(test.name);
        profile::ParsedProfile parsed;
        ASSERT_TRUE(parsed.Parse(test.content.data(), test.content.size()));
        std::vector<char> buffer(test.size + kGuardBytes, '\x5a');
        uint32_t count = profile::ReadProfileString(&parsed, test.section, test.key,
                                                    test.defaultValue, buffer.data(), test.size);
        EXPECT_EQ(count, test.count);
        EXPECT_EQ(oracle_rows::Escape(std::string(buffer.data(), test.bytes.size())),
                  oracle_rows::Escape(test.bytes));
        // Everything behind the expected bytes must still hold the fill value, which covers the
        // unused room as well as the guard.
        EXPECT_EQ(std::string(buffer.begin() + test.bytes.size(), buffer.end()),
                  std::string(buffer.size() - test.bytes.size(), '\x5a'));
    }
}

struct NumberCase {
    const char* name;
    const char* key;
    uint32_t value;
};

TEST(ProfileParser, NumbersAreReadFromTheDecodedText) {
    // Full-width digits best-fit to ASCII digits as strings but are no digits to the number
    // reader, which works on the UTF-16 text.
    const std::string content =
        "\xef\xbb\xbf[n]\r\nfw=\xef\xbc\x91\xef\xbc\x92\r\nctl=\x01 7\r\nhex=0xFF\r\n"
        "quoted=\"0000000000000000000000000012\"\r\n";
    // The default passed below is 5, a value no case expects, so falling back to it would show. A
    // key that exists but has no leading digits gives 0 instead, and so does a null key, whose
    // list begins with the letters of "fw".
    const NumberCase cases[] = {
        {"full-width digits", "fw", 0},
        {"controls before the number are skipped", "ctl", 7},
        {"upper-case hex digits after 0x", "hex", 255},
        {"29 characters read after the quotes", "quoted", 12},
        {"the key list is read as a number", nullptr, 0},
    };
    profile::ParsedProfile parsed;
    ASSERT_TRUE(parsed.Parse(content.data(), content.size()));
    for (const NumberCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(profile::ReadProfileInt(&parsed, "n", test.key, 5), test.value);
    }
    char buffer[8];
    profile::ReadProfileString(&parsed, "n", "fw", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "12");
}

struct LineCase {
    const char* section;
    const char* key;  // null: the section's header
    // Lines count from 1, and 0 stands for an entry that is not found.
    uint32_t line;
};

TEST(ProfileParser, EntriesKnowTheirLineForMessages) {
    // CR LF is one line end, a lone CR or LF another; blank lines count; a NUL cuts a line but
    // not the count; the first of two sections or keys of a name is the one read.
    const std::string content = std::string(
                                    "top=0\r\n"
                                    "[A]\r\n"
                                    "\r\n"
                                    "k=1\rk2=2\n"
                                    "[ b ]\n"
                                    "x=\0y\n"
                                    "k=3\n"
                                    "[A]\n"
                                    "late=4\n",
                                    49) +
                                "  K = 5\r\n";
    const LineCase cases[] = {
        {"", "top", 1},    {"A", nullptr, 2}, {"A", "k", 4},    {"a", "K2", 5},
        {"B", nullptr, 6}, {"b", "x", 7},     {"b", "k", 8},    {"A", "late", 0},
        {"b", "K", 8},     {"C", nullptr, 0}, {"A", "none", 0},
    };
    profile::ParsedProfile parsed;
    ASSERT_TRUE(parsed.Parse(content.data(), content.size()));
    for (const LineCase& test : cases) {
        SCOPED_TRACE(std::string(test.section) + "/" + (test.key != nullptr ? test.key : "-"));
        EXPECT_EQ(profile::EntryLine(&parsed, test.section, test.key), test.line);
    }
}

}  // namespace
