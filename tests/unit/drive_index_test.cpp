// The command's program drive index against the plain look-ups it replaced (tests/reference),
// over a drive with what a listing can get wrong: names in other cases and two spellings of one
// name, a folder named like a program, links to files, to folders and to nothing, a FIFO, an NC
// folder in lower case, addresses that leave the drive. Then the drive changes under the index:
// within a round the index keeps what it listed, after a new round it answers as the file system
// does, also when the change came in the same tick of the folder's time as the listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/drive_index.h"
#include "reference/reference_drive_lookup.h"
#include "unit/test_support.h"

namespace {

using joblist_tool::DriveIndex;
using joblist_tool::DriveLocation;
using joblist_tool::ProgramFile;

struct Question {
    const char* address;
    const char* name;  // a program name or a pattern with "*"
};

const Question kQuestions[] = {
    {"RX://domain/HD-NC/MPF.DIR", "PART1.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "part1.mpf"},
    {"RX://domain/HD-NC/MPF.DIR", "PART2.MPF"},  // only its lower-case spelling is on the drive
    {"RX://domain/HD-NC/MPF.DIR", "MIXED.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "DIRPROG.MPF"},  // a folder
    {"RX://domain/HD-NC/MPF.DIR", "LINK.MPF"},     // a link to a file
    {"RX://domain/HD-NC/MPF.DIR", "DANGLING.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "FIFO.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "TWIN.MPF"},  // TWIN.MPF and twin.mpf
    {"RX://domain/HD-NC/MPF.DIR", "Twin.Mpf"},
    {"RX://domain/HD-NC/MPF.DIR", "CASE.MPF"},  // CASE.MPF a folder, case.mpf a file
    {"RX://domain/HD-NC/MPF.DIR", "NEW.MPF"},   // made after the first listing
    {"RX://domain/HD-NC/MPF.DIR", "MISSING.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "*"},
    {"RX://domain/HD-NC/MPF.DIR", "*.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "t*"},
    {"RX://domain/HD-NC/MPF.DIR", "*A*"},
    {"RX://domain/HD-NC/MPF.DIR", "Q*"},
    {"RX://domain/hd-nc/mpf.dir", "PART1.MPF"},  // the lower-case folder of that name
    {"RX://domain/HD-NC/Mpf.Dir", "*"},          // no exact spelling: the first of the two
    {"RX://domain/HD-NC/MPF.DIR/DIRPROG.MPF", "*"},
    {"RX://domain/HD-NC/MPF.DIR/CASE.MPF", "*"},
    {"RX://domain/HD-NC/MPF.DIR/PART1.MPF", "*"},  // a file, not a folder
    {"RX://domain/HD-NC/SPF.DIR", "*"},            // a link to a folder
    {"RX://domain/HD-NC/WKS.DIR/SHAFT.WPD", "SHAFT.MPF"},
    {"RX://domain/HD-NC\\WKS.DIR\\\\SHAFT.WPD\\", "*"},
    {"RX://domain/NET:NC1/MPF.DIR", "A.MPF"},
    {"RX://domain/NET:nc1/MPF.DIR", "*"},
    {"RX://domain/NET:NC2/MPF.DIR", "*"},  // the NC's folder is nc2
    {"RX://domain/NET:NC3/MPF.DIR", "*"},  // a link to NC1's folder
    {"RX://domain/NET:NC9/MPF.DIR", "*"},
    {"RX://domain/NET:/MPF.DIR", "*"},
    {"RX://domain/NET:../HD-NC/MPF.DIR", "*"},
    {"RX://domain/HD-NC/../NET", "*"},
    {"RX://domain/HD-NC/./MPF.DIR", "*"},
    {"RX://domain/HD-NC", "*"},
    {"rx://DOMAIN/HD-NC/MPF.DIR", "PART1.MPF"},
    {"RX://other/HD-NC/MPF.DIR", "PART1.MPF"},
    {"RX://domain/", "*"},
    {"RX://domain/OTHER/MPF.DIR", "*"},
    {"RX://domain/HD-NC/MPF.DIR", ".."},  // patterns that would leave the folder
    {"RX://domain/HD-NC/MPF.DIR", "."},
    {"RX://domain/HD-NC/MPF.DIR", "DIRPROG.MPF\\INNER.MPF"},
    {"RX://domain/HD-NC/MPF.DIR", "../mpf.dir/PART1.MPF"},
    {"RX://domain/net:../HD-NC", "*"},
    {"RX://domain/NET:./NC1/MPF.DIR", "*"},
    {"RX://domain/NET:/../HD-NC", "*"},
    {"../RX://domain/HD-NC/MPF.DIR", "*"},
    {"RX://domain/HD-NC/MPF.DIR/.", "*"},
    {"RX://domain//HD-NC//MPF.DIR//", "*"},
};

void Make(const std::string& root, const std::vector<std::string>& folders,
          const std::vector<std::pair<std::string, std::string>>& files) {
    for (const std::string& folder : folders)
        ASSERT_EQ(mkdir((root + "/" + folder).c_str(), 0777), 0) << folder;
    for (const auto& [file, bytes] : files)
        testing_support::WriteFile(root + "/" + file, bytes);
}

// Folders dated to one fixed time in the past, so that only a real change moves their marks and
// a folder dated back again after a change has the very time it had.
void DateBack(const std::string& path) {
    struct timeval times[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
    ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

class DriveIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string& root = drive_.path();
        Make(root,
             {"HD-NC", "HD-NC/MPF.DIR", "HD-NC/mpf.dir", "HD-NC/MPF.DIR/DIRPROG.MPF",
              "HD-NC/MPF.DIR/CASE.MPF", "HD-NC/WKS.DIR", "HD-NC/WKS.DIR/SHAFT.WPD", "NET",
              "NET/NC1", "NET/NC1/MPF.DIR", "NET/nc2", "NET/nc2/MPF.DIR"},
             {{"HD-NC/MPF.DIR/PART1.MPF", "12345"},
              {"HD-NC/MPF.DIR/part2.mpf", "1"},
              {"HD-NC/MPF.DIR/Mixed.Mpf", "123"},
              {"HD-NC/MPF.DIR/TWIN.MPF", "12"},
              {"HD-NC/MPF.DIR/twin.mpf", "1234"},
              {"HD-NC/MPF.DIR/case.mpf", ""},
              {"HD-NC/MPF.DIR/DIRPROG.MPF/INNER.MPF", "1"},
              {"HD-NC/mpf.dir/PART1.MPF", "123456"},
              {"HD-NC/WKS.DIR/SHAFT.WPD/SHAFT.MPF", "1"},
              {"NET/NC1/MPF.DIR/A.MPF", "1"},
              {"NET/nc2/MPF.DIR/B.MPF", "12"}});
        ASSERT_EQ(symlink("PART1.MPF", (root + "/HD-NC/MPF.DIR/LINK.MPF").c_str()), 0);
        ASSERT_EQ(symlink("NOWHERE.MPF", (root + "/HD-NC/MPF.DIR/DANGLING.MPF").c_str()), 0);
        ASSERT_EQ(symlink("MPF.DIR", (root + "/HD-NC/SPF.DIR").c_str()), 0);
        ASSERT_EQ(symlink("NC1", (root + "/NET/NC3").c_str()), 0);
        ASSERT_EQ(mkfifo((root + "/HD-NC/MPF.DIR/FIFO.MPF").c_str(), 0666), 0);
        for (const char* folder : {"", "/HD-NC", "/HD-NC/MPF.DIR", "/HD-NC/mpf.dir", "/NET",
                                   "/NET/NC1", "/NET/NC1/MPF.DIR", "/NET/nc2/MPF.DIR"})
            DateBack(root + folder);
    }

    // Every question, asked of the index and of the plain look-ups: the place, the count of an
    // existence check, and the programs of a listing with their sizes, in order.
    void ExpectSameAnswers(DriveIndex& index, const char* when) {
        const std::string& root = drive_.path();
        for (const Question& question : kQuestions) {
            std::string row = std::string(when) + ": " + question.address + " " + question.name;
            EXPECT_EQ(joblist_tool::LeavesDrive(question.address, question.name),
                      reference::LeavesDrive(question.address, question.name))
                << row;
            const DriveLocation* located = index.Locate(question.address);
            std::optional<DriveLocation> expected = reference::Locate(root, question.address);
            ASSERT_EQ(located != nullptr, expected.has_value()) << row;
            // The service asks nothing of a name that would leave the folder.
            if (located == nullptr || reference::LeavesDrive(question.address, question.name))
                continue;
            EXPECT_EQ(located->folder, expected->folder) << row;
            EXPECT_EQ(located->programDirectory, expected->programDirectory) << row;
            const std::string& folder = located->folder;
            std::string name = question.name;
            if (name.find('*') == std::string::npos) {
                EXPECT_EQ(index.CountExisting(folder, name), reference::CountExisting(folder, name))
                    << row;
            }
            std::vector<ProgramFile> listed = reference::MatchingPrograms(folder, name);
            std::vector<ProgramFile> sized = index.MatchingPrograms(folder, name, true);
            std::vector<ProgramFile> unsized = index.MatchingPrograms(folder, name, false);
            ASSERT_EQ(sized.size(), listed.size()) << row;
            ASSERT_EQ(unsized.size(), listed.size()) << row;
            for (size_t i = 0; i < listed.size(); ++i) {
                EXPECT_EQ(sized[i].name, listed[i].name) << row << " #" << i;
                EXPECT_EQ(sized[i].size, listed[i].size) << row << " #" << i;
                EXPECT_EQ(unsized[i].name, listed[i].name) << row << " #" << i;
            }
        }
    }

    std::string Mpf(const std::string& name) const {
        return drive_.path() + "/HD-NC/MPF.DIR/" + name;
    }

    testing_support::TemporaryFolder drive_;
};

TEST_F(DriveIndexTest, AnswersAsThePlainLookUps) {
    DriveIndex index(drive_.path());
    ExpectSameAnswers(index, "first");
    ExpectSameAnswers(index, "asked again");
}

TEST_F(DriveIndexTest, AJobListOfEverNewFoldersDoesNotChangeTheAnswers) {
    DriveIndex index(drive_.path());
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(index.Locate("RX://domain/HD-NC/F" + std::to_string(i) + ".DIR"), nullptr) << i;
    ExpectSameAnswers(index, "after 10,000 places that are not on the drive");
}

TEST_F(DriveIndexTest, KeepsItsListingsForARoundAndTakesChangesInTheNext) {
    DriveIndex index(drive_.path());
    ExpectSameAnswers(index, "before");
    std::string folder = drive_.path() + "/HD-NC/MPF.DIR";
    testing_support::WriteFile(Mpf("NEW.MPF"), "1");
    ASSERT_EQ(unlink(Mpf("PART1.MPF").c_str()), 0);
    ASSERT_EQ(rename(Mpf("Mixed.Mpf").c_str(), Mpf("MIXED.MPF").c_str()), 0);
    ASSERT_EQ(rename(drive_.File("NET/nc2").c_str(), drive_.File("NET/NC2").c_str()), 0);
    // The run's listings stand: the drive does not change while the library runs.
    EXPECT_EQ(index.CountExisting(folder, "NEW.MPF"), 0);
    EXPECT_EQ(index.CountExisting(folder, "PART1.MPF"), 1);
    index.NewRound();
    ExpectSameAnswers(index, "after a change and a new round");
}

TEST_F(DriveIndexTest, AChangeInTheSameTickAsTheListingIsSeenNextRound) {
    std::string folder = drive_.path() + "/HD-NC/WKS.DIR/SHAFT.WPD";  // made just now
    DriveIndex index(drive_.path());
    ASSERT_EQ(index.CountExisting(folder, "FLANGE.MPF"), 0);
    testing_support::WriteFile(folder + "/FLANGE.MPF", "1");
    index.NewRound();
    EXPECT_EQ(index.CountExisting(folder, "FLANGE.MPF"), 1);
    ExpectSameAnswers(index, "after a change within the tick");
}

TEST_F(DriveIndexTest, SizesAreAskedAgainEachRound) {
    std::string folder = drive_.path() + "/HD-NC/MPF.DIR";
    DriveIndex index(drive_.path());
    ASSERT_EQ(index.MatchingPrograms(folder, "PART1.MPF", true).at(0).size, 5);
    testing_support::WriteFile(Mpf("PART1.MPF"), "1234567890");  // the folder's time stays
    index.NewRound();
    EXPECT_EQ(index.MatchingPrograms(folder, "PART1.MPF", true).at(0).size, 10);
    ASSERT_EQ(unlink(Mpf("twin.mpf").c_str()), 0);
    ASSERT_EQ(mkdir(Mpf("twin.mpf").c_str(), 0777), 0);  // a file became a folder
    DateBack(folder);  // its time as before: the change shows in the mark's other parts
    index.NewRound();
    ExpectSameAnswers(index, "after a file became a folder");
}

}  // namespace
