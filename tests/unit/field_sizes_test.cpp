// The library's limits as common/field_sizes.h states them for its messages: each is where the
// rule it names takes a text of that length and refuses (or cuts) one of a character more.
#include "common/field_sizes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "channels/channel_resolution.h"
#include "joblist/job_observer.h"
#include "joblist/job_session.h"
#include "joblist/program_path.h"
#include "merge/subprogram_merge.h"
#include "platform/faults.h"
#include "scoped_module_settings.h"
#include "test_support.h"

namespace {

using testing_support::TemporaryFolder;
using testing_support::WriteFile;

class CountingReads : public JobObserver {
  public:
    void LineRead(int16_t, const char*, size_t) override { ++reads; }
    int reads = 0;
};

struct LimitCase {
    const char* name;
    size_t limit;
    // Whether the rule takes a text of n characters (bytes for the merge window) whole.
    std::function<bool(const TemporaryFolder&, size_t)> takes;
};

// Opens a session on the job list with the CommandFile of that name and runs it to its end;
// the open call's result.
int16_t RunJobList(const TemporaryFolder& folder, const std::string& text, const std::string& name,
                   JobObserver* observer) {
    testing_support::ScopedModuleSettings settings(folder.path(), 1);
    std::string path = folder.File("limit.job");
    WriteFile(path, text);
    char directory[kDirectoryPartSize] = "\\MPF.DIR";
    gJobObserver = observer;
    int16_t line = 0;
    int16_t opened = RunInterpretJob(nullptr, 0, 0, path.c_str(), directory, name.c_str(), &line);
    for (int16_t result = opened; result == JOB_DONE;)
        result = RunInterpretJob(nullptr, 10, 0, path.c_str(), directory, name.c_str(), &line);
    gJobObserver = nullptr;
    return opened;
}

// A job list of one line of n characters (a comment), without a line feed.
bool ReadsInOne(const TemporaryFolder& folder, size_t n) {
    CountingReads counting;
    RunJobList(folder, "#" + std::string(n - 1, 'c'), "OUT", &counting);
    return counting.reads == 1;
}

// The CommandFile's path is the TempDir, a backslash, the name and ".in".
bool OpensCommandFileOf(const TemporaryFolder& folder, size_t n) {
    std::string name(n - folder.path().size() - 4, 'N');
    return RunJobList(folder, "", name, nullptr) != JOB_COMMANDFILE_UNOPENABLE;
}

// A saved file whose first "M17" starts n bytes before its end.
bool FindsMergePointAt(const TemporaryFolder& folder, size_t n) {
    WriteFile(folder.File("P.SPF"), std::string(1000, 'x') + "M17" + std::string(n - 3, 'x'));
    return PlanMerge((folder.path() + "\\P.SPF").c_str()).mergePoint >= 0;
}

const LimitCase kLimitCases[] = {
    {"a job line is read whole", kJobLineReadLimit, ReadsInOne},
    {"the CommandFile's path", size_t(kPathFieldSize - 1), OpensCommandFileOf},
    {"a default directory for a bare name", size_t(kDirectoryPartSize - 1),
     [](const TemporaryFolder&, size_t n) {
         std::string directory = "\\" + std::string(n - 1, 'D');
         return ExplainProgramPath("PART1.MPF", directory.c_str()).fault == ProgramPathFault::kNone;
     }},
    {"an NC name written out", size_t(kNcNameFieldSize - 1),
     [](const TemporaryFolder&, size_t n) {
         std::string argument = "CH=" + std::string(n, 'N') + ",1";
         char ncName[kNcNameFieldSize];
         int32_t channel;
         return ExplainSelectChannel(argument.c_str(), nullptr, true, ncName, &channel).fault ==
                ChannelFault::kNone;
     }},
    {"the saved file's path for a merge", kMergePathCapacity - 1,
     [](const TemporaryFolder& folder, size_t n) {
         std::string name(n - folder.path().size() - 5, 'P');
         return PlanMerge((folder.path() + "\\" + name + ".SPF").c_str()).pathsAccepted;
     }},
    {"the saved file's extension", kMergeExtensionCapacity - 1,
     [](const TemporaryFolder& folder, size_t n) {
         return PlanMerge((folder.path() + "\\P." + std::string(n, 'E')).c_str()).pathsAccepted;
     }},
    {"the window searched for M17", kMergeTailWindow, FindsMergePointAt},
};

TEST(FieldSizes, EachLimitIsWhereItsRuleStops) {
    TemporaryFolder folder;
    int openBefore = platform::faults::OpenStreamCount();
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(c.limit));
        EXPECT_TRUE(c.takes(folder, c.limit));
        EXPECT_FALSE(c.takes(folder, c.limit + 1));
    }
    EXPECT_EQ(platform::faults::OpenStreamCount(), openBefore);
}

}  // namespace
