// Program path resolution: the documented examples, the limits at N and N+1, separators and
// suffixes, and the caller's default directory.
#include "joblist/program_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs program arguments through ResolveProgramPath and ExplainProgramPath and compares the
// outcome with two tables. Rows of kPathCases give the result and the two parts of the split path,
// while rows of kVerdictCases give the rule that refused an argument and the span it concerns. The
// last test feeds both tables to both functions, so a limit changed in one function but not in the
// other shows up there. Resolving a bare name rewrites the caller's default directory in upper
// case, so the tests pass a fresh writable buffer and check separately when that buffer may
// change.
struct PathCase {
    const char* name;
    std::string argument;
    // Null does not mean a missing directory here: the first test replaces it with a 127-character
    // one, and the agreement test with a short one.
    const char* defaultDirectory;
    // 1 for an accepted argument, -5 for a refused one, whichever rule refused it.
    int result;
    std::string directoryPart;  // checked only when result is 1
    // What is left after at most two directory components, with its own separators unchanged:
    // "/A/B/C/D.MPF" leaves "C/D.MPF".
    std::string filePart;
};

// A run of one letter holds no separator, dot, wildcard or directory marker, so the length alone
// decides what happens to it.
std::string Component(size_t length) {
    return std::string(length, 'A');
}

// The first component gets ".DIR" when it contains a marker such as MPF or WKS, the second gets
// ".WPD", and a component that already has a dot gets neither. "/WKS/SHAFT/SHAFT.MPF" thus becomes
// "\WKS.DIR\SHAFT.WPD" and "SHAFT.MPF". A slash is looked for before a backslash, so in
// "\WKS\P1/M.MPF" the first component is "WKS\P1". For the length limit, "/B/" and 122 letters
// make the longest accepted argument, 125 characters.
const PathCase kPathCases[] = {
    // Documented examples.
    {"mpf", "/MPF/PART1.MPF", "\\X", 1, "\\MPF.DIR", "PART1.MPF"},
    {"backslashes", "\\SPF\\L100.SPF", "\\X", 1, "\\SPF.DIR", "L100.SPF"},
    {"suffix already there", "/MPF.DIR/PART1.MPF", "\\X", 1, "\\MPF.DIR", "PART1.MPF"},
    {"workpiece", "/WKS/SHAFT/SHAFT.MPF", "\\X", 1, "\\WKS.DIR\\SHAFT.WPD", "SHAFT.MPF"},
    {"workpiece with suffixes", "/WKS.DIR/SHAFT.WPD/SHAFT.MPF", "\\X", 1, "\\WKS.DIR\\SHAFT.WPD",
     "SHAFT.MPF"},
    {"cus", "/CUS/TOOL1.SPF", "\\X", 1, "\\CUS.DIR", "TOOL1.SPF"},
    {"marker inside", "/MYMPFS/P1.MPF", "\\X", 1, "\\MYMPFS.DIR", "P1.MPF"},
    {"no marker", "/NCK/P1.MPF", "\\X", 1, "\\NCK", "P1.MPF"},
    {"marker only counts first", "/ARCHIVE/WKS/P1.MPF", "\\X", 1, "\\ARCHIVE\\WKS.WPD", "P1.MPF"},
    {"deeper path stays in file part", "/A/B/C/D.MPF", "\\X", 1, "\\A\\B.WPD", "C/D.MPF"},
    {"wildcard", "/MPF/*.MPF", "\\X", 1, "\\MPF.DIR", "*.MPF"},
    {"empty first component", "//P1.MPF", "\\X", 1, "\\", "P1.MPF"},
    {"empty file part", "/MPF/", "\\X", 1, "\\MPF.DIR", ""},
    {"bare name", "PART1.MPF", "\\wks.dir\\shaft.wpd", 1, "\\WKS.DIR\\SHAFT.WPD", "PART1.MPF"},
    {"no component separator", "/PART1.MPF", "\\X", -5, "", ""},
    {"bare name with separator", "MPF/PART1.MPF", "\\X", -5, "", ""},
    {"bare name with backslash", "MPF\\PART1.MPF", "\\X", -5, "", ""},
    {"bare name of 33", Component(33), "\\X", -5, "", ""},
    {"first component of 37", "/" + Component(37) + "/P", "\\X", -5, "", ""},
    {"second component of 37", "/B/" + Component(37) + "/P", "\\X", -5, "", ""},
    {"argument of 126", "/B/" + Component(123), "\\X", -5, "", ""},
    // Edge cases.
    {"slash wins over backslash", "\\WKS\\P1/M.MPF", "\\X", 1, "\\WKS\\P1.DIR", "M.MPF"},
    {"second split by slash first", "/MPF/A\\B/C.MPF", "\\X", 1, "\\MPF.DIR\\A\\B.WPD", "C.MPF"},
    {"second split by backslash", "\\MPF\\W\\X\\Y.MPF", "\\X", 1, "\\MPF.DIR\\W.WPD", "X\\Y.MPF"},
    {"first component of 36", "/" + Component(36) + "/P", "\\X", 1, "\\" + Component(36), "P"},
    {"second component of 36", "/B/" + Component(36) + "/P", "\\X", 1,
     "\\B\\" + Component(36) + ".WPD", "P"},
    {"bare name of 32", Component(32), "\\x", 1, "\\X", Component(32)},
    {"argument of 125", "/B/" + Component(122), "\\X", 1, "\\B", Component(122)},
    {"dotted component keeps no suffix", "/OLD.MPF/P1", "\\X", 1, "\\OLD.MPF", "P1"},
    {"dotted second component", "/MPF/W.X/P1", "\\X", 1, "\\MPF.DIR\\W.X", "P1"},
    {"second never gets DIR", "/NCK/MPF/P1", "\\X", 1, "\\NCK\\MPF.WPD", "P1"},
    {"marker MPFS", "/MPFS/P", "\\X", 1, "\\MPFS.DIR", "P"},
    {"marker CUSTOM", "/CUSTOM/P", "\\X", 1, "\\CUSTOM.DIR", "P"},
    {"marker OLDWKS", "/OLDWKS/P", "\\X", 1, "\\OLDWKS.DIR", "P"},
    {"marker CST", "/XCSTX/P", "\\X", 1, "\\XCSTX.DIR", "P"},
    {"marker is case-sensitive", "/mpf/P", "\\X", 1, "\\mpf", "P"},
    {"wildcard in directory", "/M*/P1", "\\X", 1, "\\M*", "P1"},
    {"bare wildcard", "*.MPF", "\\mpf.dir", 1, "\\MPF.DIR", "*.MPF"},
    {"empty bare name", "", "\\mpf.dir", 1, "\\MPF.DIR", ""},
    {"default directory of 127", "P", nullptr, 1, "", "P"},  // filled in the test
};

TEST(ResolveProgramPath, ExamplesLimitsAndEdgeCases) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        // A writable copy for each row, because a bare name makes the function change this text;
        // the longest directory used needs 128 bytes with its terminator.
        char defaultDirectory[200];
        std::string expectedDirectory = c.directoryPart;
        if (c.defaultDirectory == nullptr) {
            // One backslash and 126 letters give 127 characters, the longest default directory
            // accepted. The letters are lower case so that the expected value also proves the
            // conversion to upper case.
            std::string longest = "\\" + std::string(126, 'd');
            strcpy(defaultDirectory, longest.c_str());
            expectedDirectory = "\\" + std::string(126, 'D');
        } else {
            strcpy(defaultDirectory, c.defaultDirectory);
        }
        ProgramPath out;
        // Filling the structure with a non-zero byte keeps a part that was not written, or not
        // terminated, from passing as an empty string.
        memset(&out, 0x5A, sizeof out);
        // A wrong result ends the whole test here, so the rows after it are not run; the trace
        // names the row that failed.
        ASSERT_EQ(ResolveProgramPath(c.argument.c_str(), defaultDirectory, &out), c.result);
        // A refused row has only empty placeholders for the two parts, and what the function
        // leaves in them is not part of the check.
        if (c.result != 1)
            continue;
        EXPECT_EQ(std::string(out.directoryPart), expectedDirectory);
        EXPECT_EQ(std::string(out.filePart), c.filePart);
    }
}

// The caller's buffer is an output too: a bare name takes its directory from there, and the
// conversion stays visible after the call. The mixed case of "Shaft" makes a partial conversion
// fail.
TEST(ResolveProgramPath, BareNameUpperCasesTheCallersDirectoryInPlace) {
    char defaultDirectory[] = "\\wks.dir\\Shaft.wpd";
    ProgramPath out;
    ASSERT_EQ(ResolveProgramPath("P1.MPF", defaultDirectory, &out), 1);
    EXPECT_STREQ(defaultDirectory, "\\WKS.DIR\\SHAFT.WPD");
}

// An argument with its own directory does not use the default one, so the lower-case text has to
// survive the call.
TEST(ResolveProgramPath, DirectoriesLeaveTheCallersDirectoryAlone) {
    char defaultDirectory[] = "\\wks.dir";
    ProgramPath out;
    ASSERT_EQ(ResolveProgramPath("/MPF/P1.MPF", defaultDirectory, &out), 1);
    EXPECT_STREQ(defaultDirectory, "\\wks.dir");
}

// A default directory cut to 127 characters would name another directory.
TEST(ResolveProgramPath, DefaultDirectoryLongerThanItsFieldIsRefusedUntouched) {
    // 128 characters, one past the limit of 127.
    std::string tooLong = "\\" + std::string(127, 'd');
    char defaultDirectory[200];
    strcpy(defaultDirectory, tooLong.c_str());
    ProgramPath out;
    memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(ResolveProgramPath("P1.MPF", defaultDirectory, &out), -5);
    // Still lower case: the length has to be checked before the conversion, or a refused call
    // would already have changed the caller's text.
    EXPECT_EQ(std::string(defaultDirectory), tooLong);
}

// Null is a valid default directory as long as the argument names its own; only a bare name, which
// has nothing else to resolve against, is refused.
TEST(ResolveProgramPath, MissingDefaultDirectoryRefusesBareNames) {
    ProgramPath out;
    EXPECT_EQ(ResolveProgramPath("P1.MPF", nullptr, &out), -5);
    EXPECT_EQ(ResolveProgramPath("/MPF/P1.MPF", nullptr, &out), 1);
}

// Why an argument is refused: the rule, the part of the argument it concerns and the rule's limit,
// at each limit and one past it.
struct VerdictCase {
    const char* name;
    std::string argument;
    std::string defaultDirectory;  // "-" for none
    ProgramPathFault fault;
    // Offset and length mark the offending span of the argument, and limit is the length it may
    // have. "/B/" with 37 letters and "/P" gives 3, 37 and 36. The limit is 0 for a rule that is
    // not about length, and all three are 0 when nothing is wrong.
    size_t offset, length, limit;
};

// Where two rules are broken, the row fixes which one is reported: a bare name of 126 letters
// breaks the limits of 125 and 32, and the argument limit comes first. A first component runs up
// to the slash, so 37 letters and "\A" count as 39. A fault in the default directory has offset
// and length 0, because no part of the argument is to blame.
const VerdictCase kVerdictCases[] = {
    {"accepted with directories", "/MPF/P1.MPF", "\\X", ProgramPathFault::kNone, 0, 0, 0},
    {"accepted bare", "P1.MPF", "\\x", ProgramPathFault::kNone, 0, 0, 0},
    {"argument of 125", "/B/" + Component(122), "\\X", ProgramPathFault::kNone, 0, 0, 0},
    {"argument of 126", "/B/" + Component(123), "\\X", ProgramPathFault::kArgumentTooLong, 0, 126,
     125},
    {"long bare name counts as argument first", Component(126), "\\X",
     ProgramPathFault::kArgumentTooLong, 0, 126, 125},
    {"bare name with slash", "MPF/P1.MPF", "\\X", ProgramPathFault::kBareNameHasSeparator, 0, 10,
     0},
    {"bare name with backslash", "MPF\\P1", "\\X", ProgramPathFault::kBareNameHasSeparator, 0, 6,
     0},
    {"bare name of 32", Component(32), "\\X", ProgramPathFault::kNone, 0, 0, 0},
    {"bare name of 33", Component(33), "\\X", ProgramPathFault::kBareNameTooLong, 0, 33, 32},
    {"bare name without default directory", "P1", "-", ProgramPathFault::kNoDefaultDirectory, 0, 0,
     0},
    {"default directory of 127", "P1", "\\" + std::string(126, 'd'), ProgramPathFault::kNone, 0, 0,
     0},
    {"default directory of 128", "P1", "\\" + std::string(127, 'd'),
     ProgramPathFault::kDefaultDirectoryTooLong, 0, 0, 127},
    {"directories need no default", "/MPF/P1", "-", ProgramPathFault::kNone, 0, 0, 0},
    {"no separator after first", "/PART1.MPF", "\\X", ProgramPathFault::kNoComponentSeparator, 1, 9,
     0},
    {"lone separator", "/", "\\X", ProgramPathFault::kNoComponentSeparator, 1, 0, 0},
    {"first component of 36", "/" + Component(36) + "/P", "\\X", ProgramPathFault::kNone, 0, 0, 0},
    {"first component of 37", "/" + Component(37) + "/P", "\\X",
     ProgramPathFault::kFirstComponentTooLong, 1, 37, 36},
    {"first component ends at the slash", "\\" + Component(37) + "\\A/P", "\\X",
     ProgramPathFault::kFirstComponentTooLong, 1, 39, 36},
    {"second component of 36", "/B/" + Component(36) + "/P", "\\X", ProgramPathFault::kNone, 0, 0,
     0},
    {"second component of 37", "/B/" + Component(37) + "/P", "\\X",
     ProgramPathFault::kSecondComponentTooLong, 3, 37, 36},
    {"second component by backslash", "\\MPF\\" + Component(37) + "\\P", "\\X",
     ProgramPathFault::kSecondComponentTooLong, 5, 37, 36},
};

TEST(ExplainProgramPath, RuleAndPartAtEachLimit) {
    for (const VerdictCase& c : kVerdictCases) {
        SCOPED_TRACE(c.name);
        // The marker "-" becomes a real null pointer here, which keeps a missing directory apart
        // from an empty one.
        const char* directory = c.defaultDirectory == "-" ? nullptr : c.defaultDirectory.c_str();
        ProgramPathVerdict verdict = ExplainProgramPath(c.argument.c_str(), directory);
        EXPECT_EQ(verdict.fault, c.fault);
        EXPECT_EQ(verdict.offset, c.offset);
        EXPECT_EQ(verdict.length, c.length);
        EXPECT_EQ(verdict.limit, c.limit);
    }
}

// The explanation and the resolution are one set of rules: every argument of both tables gets
// the same verdict from each, and the explanation leaves the default directory as it was.
TEST(ExplainProgramPath, AgreesWithResolveAndChangesNothing) {
    // Gives one argument to both functions, each with its own copy of the directory, so that the
    // changes made by resolving cannot hide a change made by explaining.
    auto agree = [](const char* name, const std::string& argument, const char* directory) {
        SCOPED_TRACE(name);
        // A std::string must not be built from a null pointer, so null is held as empty text here
        // and passed on as null in both calls.
        std::string before = directory != nullptr ? directory : "";
        std::string explained = before;
        ProgramPathVerdict verdict = ExplainProgramPath(
            argument.c_str(), directory != nullptr ? explained.c_str() : nullptr);
        EXPECT_EQ(explained, before);
        std::vector<char> writable(before.begin(), before.end());
        // The range copied from the string leaves out its terminator, which the function needs to
        // find the end of the directory.
        writable.push_back('\0');
        ProgramPath out;
        int16_t result = ResolveProgramPath(argument.c_str(),
                                            directory != nullptr ? writable.data() : nullptr, &out);
        // Only acceptance is compared, since the resolution has a single refusal code for the
        // different faults.
        EXPECT_EQ(verdict.fault == ProgramPathFault::kNone, result == 1);
    };
    // The row with a null directory gets a short one, as null would turn its bare name into a
    // refusal.
    for (const PathCase& c : kPathCases)
        agree(c.name, c.argument, c.defaultDirectory != nullptr ? c.defaultDirectory : "\\x");
    for (const VerdictCase& c : kVerdictCases) {
        agree(c.name, c.argument, c.defaultDirectory == "-" ? nullptr : c.defaultDirectory.c_str());
    }
}

}  // namespace
