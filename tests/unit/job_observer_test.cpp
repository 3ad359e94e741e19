// The observer of the interpretation: each line's report is the line the library read, the
// command lines it handed to the CommandFile, and the reason it wrote none; all of them together
// are the CommandFile.
#include "joblist/job_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host_file_service.h"
#include "joblist/job_session.h"
#include "scoped_module_settings.h"
#include "test_support.h"

namespace {

using testing_support::FakeHostFileService;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// Runs short job lists through RunInterpretJob with a Recording installed in gJobObserver, then
// compares what it gathered with the expected commands, facts, notes and results. Run writes the
// job list into a scratch folder, makes the first call, repeats the step call until it answers
// something other than JOB_DONE, and returns the file written. LineRead opens an entry in
// Recording, and the later callbacks fill in that last entry, so a report has to begin with
// LineRead. The recording outlives a single Run, so tests that run twice empty it in between.
constexpr char kLocalMpf[] = "RX://domain/HD-NC/MPF.DIR";

// What a command line asks of the host, in a form a test compares: "LOAD \\MPF.DIR\\P.MPF",
// with " NC=NC1", " channel 2" and " DISK" where the line has them.
std::string FactsText(const CommandLineFacts& facts) {
    // Indexed by the numeric value of facts.kind, so the order here must follow the enumeration's.
    static const char* const kKinds[] = {"LOAD", "COPY", "UNLOAD", "SELECT"};
    std::string text = kKinds[int(facts.kind)] + std::string(" ");
    // A null directory leaves out the prefix, backslash included: the programs of a wildcard come
    // out as "COPY A", not "COPY \\A".
    if (facts.directory.text != nullptr)
        text += std::string(facts.directory.text, facts.directory.length) + "\\";
    text += std::string(facts.file.text, facts.file.length);
    if (facts.ncName != nullptr)
        text += std::string(" NC=") + facts.ncName;
    // Channel 0 stands for a line that names no channel.
    if (facts.channel != 0)
        text += " channel " + std::to_string(facts.channel);
    return text + (facts.disk ? " DISK" : "");
}

struct Observed {
    std::string line;
    std::vector<std::string> commands;
    std::vector<std::string> facts;
    std::vector<LineNote> notes;
    std::string path;
    int16_t result = 0;
};

class Recording : public JobObserver {
  public:
    // Starts the line's entry. The other callbacks use lines.back(), which is undefined on an
    // empty vector, so none of them may come before this one.
    void LineRead(int16_t, const char* line, size_t length) override {
        lines.push_back({std::string(line, length), {}, {}, {}, "", 0});
    }
    void ProgramResolved(const ProgramPath& path) override {
        lines.back().path = std::string(path.directoryPart, path.directoryLength) + "\\" +
                            std::string(path.filePart, path.fileLength);
    }
    void Note(LineNote note) override { lines.back().notes.push_back(note); }
    // The pieces are joined by their lengths with nothing between them. Each call adds one element
    // to commands and one to facts, so equal indexes describe the same command line.
    void CommandLineWritten(const platform::TextPiece* pieces, size_t count,
                            const CommandLineFacts& facts) override {
        std::string line;
        for (size_t i = 0; i < count; ++i)
            line.append(pieces[i].text, pieces[i].length);
        lines.back().commands.push_back(line);
        lines.back().facts.push_back(FactsText(facts));
    }
    void LineDone(int16_t result) override { lines.back().result = result; }

    std::vector<Observed> lines;
};

class JobObserverTest : public ::testing::Test {
  protected:
    // Run clears the pointer as well; this covers a test that leaves Run early, so that the global
    // never points at a destroyed recording_.
    void TearDown() override { gJobObserver = nullptr; }

    // Runs the job list to its end with the observer installed; the CommandFile's text.
    std::string Run(const std::string& jobList, int16_t mode, HostFileService* service,
                    int skipExistenceCheck,
                    testing_support::ListingFile listing = testing_support::ListingFile::None) {
        testing_support::ScopedModuleSettings settings(folder_.path(), skipExistenceCheck, listing);
        std::string path = folder_.File("job.job");
        WriteFile(path, jobList);
        gJobObserver = &recording_;
        // The first call passes 0 for both numbers, the later ones 10 and the mode. If the first
        // call fails, the loop is skipped and its result is the one kept in end_.
        int16_t result = RunInterpretJob(service, 0, 0, path.c_str(), directory_, "OUT", &line_);
        while (result == JOB_DONE)
            result = RunInterpretJob(service, 10, mode, path.c_str(), directory_, "OUT", &line_);
        gJobObserver = nullptr;
        end_ = result;
        return FileContent(folder_.File("OUT.in"));
    }

    TemporaryFolder folder_;
    // Run appends to this and never empties it.
    Recording recording_;
    // The folder of a program named without one: "LOAD P1.MPF" becomes \\MPF.DIR\\P1.MPF, while
    // "/SPF/Q.SPF" brings its own and becomes \\SPF.DIR\\Q.SPF.
    char directory_[128] = "\\MPF.DIR";
    int16_t line_ = 0;
    int16_t end_ = 0;
};

TEST_F(JobObserverTest, TheLinesCommandsInOrderAreTheCommandFile) {
    // Eleven lines: the reports run across three step calls.
    std::string jobList;
    for (int i = 0; i < 11; ++i)
        jobList += i % 3 == 0 ? "; remark\n" : "LOAD P" + std::to_string(i) + ".MPF #c\n";
    std::string commandFile = Run(jobList, JOB_MODE_SELECT, nullptr, 1);
    ASSERT_EQ(recording_.lines.size(), 11u);
    std::string joined;
    // The added line feed ends each command in the file. A command with a comment already holds
    // one, so "#c" is followed by an empty line on both sides of the comparison.
    for (const Observed& line : recording_.lines) {
        EXPECT_EQ(line.result, JOB_DONE) << line.line;
        for (const std::string& command : line.commands)
            joined += command + "\n";
    }
    // The stream writes CR LF for each line feed; a comment keeps the job line's line feed.
    std::string lines;
    // Drops a CR only where a line feed follows. At the last character compare sees just that one,
    // so nothing is read past the end.
    for (size_t i = 0; i < commandFile.size(); ++i) {
        if (commandFile.compare(i, 2, "\r\n") != 0)
            lines += commandFile[i];
    }
    EXPECT_EQ(joined, lines);
    EXPECT_EQ(recording_.lines[1].line, "LOAD P1.MPF #c\n");
    EXPECT_EQ(recording_.lines[1].commands,
              std::vector<std::string>{"JOBLIST: LOAD \\MPF.DIR\\P1.MPF#c\n"});
    EXPECT_EQ(recording_.lines[1].path, "\\MPF.DIR\\P1.MPF");
    // A remark writes nothing and gives no reason for it either: notes are for lines that ask for
    // something.
    EXPECT_TRUE(recording_.lines[0].commands.empty());
    EXPECT_TRUE(recording_.lines[0].notes.empty());
}

TEST_F(JobObserverTest, EachCommandLineSaysWhatItAsksOfTheHost) {
    // Every generator's lines, the listed programs of a wildcard among them: their facts are what
    // the host reads in their text.
    FakeHostFileService files;
    // One COPY line gives two commands. The name ends before " - 1" in the first entry and before
    // "#c" in the second.
    files.SetListing(kLocalMpf, "A - 1\nB#c\n");
    const auto listing = testing_support::ListingFile::InTempDirectory;
    Run("LOAD P.MPF\nCOPY /SPF/Q.SPF #c\nSELECT R.MPF CH=2 DISK\nCOPY *.MPF\n", JOB_MODE_SELECT,
        &files, 1, listing);
    ASSERT_EQ(recording_.lines.size(), 4u);
    EXPECT_EQ(recording_.lines[0].facts, std::vector<std::string>{"LOAD \\MPF.DIR\\P.MPF"});
    EXPECT_EQ(recording_.lines[1].facts, std::vector<std::string>{"COPY \\SPF.DIR\\Q.SPF"});
    EXPECT_EQ(recording_.lines[2].facts,
              std::vector<std::string>{"SELECT \\MPF.DIR\\R.MPF channel 2 DISK"});
    EXPECT_EQ(recording_.lines[3].facts, (std::vector<std::string>{"COPY A", "COPY B"}));

    // Without this the second run's line would be the fifth entry. The same LOAD line now comes
    // out as UNLOAD, because the mode chooses the verb.
    recording_.lines.clear();
    Run("LOAD P.MPF\n", JOB_MODE_UNLOAD, &files, 1, listing);
    ASSERT_EQ(recording_.lines.size(), 1u);
    EXPECT_EQ(recording_.lines[0].facts, std::vector<std::string>{"UNLOAD \\MPF.DIR\\P.MPF"});
}

TEST_F(JobObserverTest, EachReasonForWritingNothingIsReportedAtItsLine) {
    struct Case {
        const char* name;
        const char* line;
        int16_t mode;
        bool service;
        int skipExistenceCheck;
        std::vector<LineNote> notes;
        size_t commands;
    };
    // A note does not always mean that nothing was written: the last two rows have notes and still
    // one command. The notes are compared in order, so the extra argument must be reported before
    // the unread channel.
    const Case cases[] = {
        {"select outside select mode",
         "SELECT P.MPF\n",
         0,
         false,
         1,
         {LineNote::kSelectOutsideSelectMode},
         0},
        {"program not on the drive",
         "LOAD MISSING.MPF\n",
         JOB_MODE_SELECT,
         true,
         0,
         {LineNote::kProgramNotFound},
         0},
        {"program on the drive", "LOAD THERE.MPF\n", JOB_MODE_SELECT, true, 0, {}, 1},
        {"wildcard without a file service",
         "LOAD *.MPF\n",
         JOB_MODE_SELECT,
         false,
         1,
         {LineNote::kNoFileService},
         0},
        {"wildcard without a ListingFile",
         "COPY *.MPF\n",
         JOB_MODE_SELECT,
         true,
         1,
         {LineNote::kListingNotRequested},
         0},
        {"fourth token of a LOAD line",
         "LOAD P.MPF NC=NC1 EXTRA\n",
         JOB_MODE_SELECT,
         false,
         1,
         {LineNote::kExtraArgumentIgnored, LineNote::kChannelArgumentNotRead},
         1},
        {"channel without machine switch",
         "LOAD P.MPF NC=NC9\n",
         JOB_MODE_SELECT,
         false,
         1,
         {LineNote::kChannelArgumentNotRead},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_.lines.clear();
        FakeHostFileService files;
        files.AddProgram(kLocalMpf, "THERE.MPF");
        // The ListingFile stays at its default, None, which the row of the wildcard with a service
        // depends on.
        Run(c.line, c.mode, c.service ? &files : nullptr, c.skipExistenceCheck);
        ASSERT_EQ(recording_.lines.size(), 1u);
        EXPECT_EQ(recording_.lines[0].notes, c.notes);
        EXPECT_EQ(recording_.lines[0].commands.size(), c.commands);
    }
}

TEST_F(JobObserverTest, AFaultyLineIsReportedWithItsResultAndEndsTheReports) {
    // The second line still gets its LineDone, with the error as result. The third is never read,
    // so two entries remain.
    Run("LOAD A.MPF\nLOAD /NOSEPARATOR\nLOAD B.MPF\n", JOB_MODE_SELECT, nullptr, 1);
    ASSERT_EQ(recording_.lines.size(), 2u);
    EXPECT_EQ(recording_.lines[0].result, JOB_DONE);
    EXPECT_EQ(recording_.lines[1].result, JOB_BAD_ARGUMENT);
    EXPECT_TRUE(recording_.lines[1].commands.empty());
    EXPECT_EQ(end_, JOB_BAD_ARGUMENT);
}

}  // namespace
