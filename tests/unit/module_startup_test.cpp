// Start-up: the settings of tav.ini with their defaults and buffer sizes, the language file handed
// to the channel loader, and the profile provider library that replaces the platform's reader.
#include "module/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "channels/channel_types.h"
#include "platform/posix/posix_seams.h"
#include "test_support.h"

namespace {

using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// A configuration whose only set's display text comes from the language file.
const char* kNetNames =
    "[own]\nowner=P\n[chan P]\nShowChanMenu=true\nLogChanSetList=S1\n[S1]\nLogChanList=C1\n"
    "[C1]\nLogNCName=NC1\nChanNum=1\n[param NC1]\nnck_address=1\n";

// The context pointer is the vector that was registered together with this callback, so no global
// is needed. The first argument is ignored and the tests compare the text alone. Each text is
// copied into a string, so it outlives the call.
void CollectMessage(const char*, const char* text, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

// Runs start-up against a panel folder and shuts down again, keeping what start-up set.
class StartupRun {
  public:
    explicit StartupRun(const std::string& panelFolder) {
        // The folder has to be in the environment before ModuleStartup runs, since start-up reads
        // tav.ini and NetNames.ini from it.
        setenv(platform::kProfileDirectoryVariable, panelFolder.c_str(), 1);
        // The sink goes in before start-up; a message reported while the module loads would
        // otherwise be missed by the tests that count messages.
        platform::SetMessageSink(CollectMessage, &messages);
        ModuleStartup();
        // The results are taken between start-up and shutdown. ChannelTablePointer and
        // VariableClient are copied here as plain addresses, so after the run the tests compare
        // them with null and do not follow them.
        settings = gModuleSettings;
        // The "-" marks a run without a channel table, which a set with an empty text could not be
        // told from. The table is read while the module is still up.
        setText = settings.ChannelTablePointer != nullptr ? gChannelTable.sets[0].text : "-";
        providerLoaded = gProfileBinding.ProviderLibrary != nullptr;
        ModuleShutdown();
        // The sink points into this object's own vector, so it is removed before the object can go
        // away.
        platform::SetMessageSink(nullptr, nullptr);
        unsetenv(platform::kProfileDirectoryVariable);
    }
    ModuleSettings settings;
    std::string setText;
    bool providerLoaded;
    std::vector<std::string> messages;
};

// One start-up run: the content of tav.ini and what the settings must hold afterwards. The
// remaining input files are the same for all rows.
struct SettingsCase {
    const char* name;
    const char* tavIni;  // null: no tav.ini
    int skipExistenceCheck;
    int machineSwitchMode;
    const char* tempDirectory;
    const char* listingFilePath;
    const char* setText;  // display text from the language file the loader was given
};

// IgnoreMissingProgramAndChan works inverted: 1 or 7 gives SkipExistenceCheck 0, while 0 or a
// missing key gives 1. The machine switch word is matched as a whole and without regard to case,
// so "MachineSwitch2" leaves the mode at 0. The listing path is the temporary directory, a
// backslash and "job_tmp.in"; a directory that already ends in a backslash therefore gets two.
const SettingsCase kSettingsCases[] = {
    {"no tav.ini", nullptr, 1, 0, "d:\\tmp", "d:\\tmp\\job_tmp.in", "Gr"},
    {"check on", "[Program]\nIgnoreMissingProgramAndChan=1\n", 0, 0, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Gr"},
    {"check on with any number", "[Program]\nIgnoreMissingProgramAndChan=7\n", 0, 0, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Gr"},
    {"check off", "[Program]\nIgnoreMissingProgramAndChan=0\n", 1, 0, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Gr"},
    {"machine switch lower case", "[GLOBAL]\nDornMachineName=machineswitch\n", 1, 1, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Gr"},
    {"machine switch upper case", "[GLOBAL]\nDornMachineName=MACHINESWITCH\n", 1, 1, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Gr"},
    {"machine switch other word", "[GLOBAL]\nDornMachineName=MachineSwitch2\n", 1, 0, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Gr"},
    {"machine switch empty", "[GLOBAL]\nDornMachineName=\n", 1, 0, "d:\\tmp", "d:\\tmp\\job_tmp.in",
     "Gr"},
    {"temp dir", "[DIRECTORIES]\nTempDir=e:\\work\n", 1, 0, "e:\\work", "e:\\work\\job_tmp.in",
     "Gr"},
    {"temp dir with backslash", "[DIRECTORIES]\nTempDir=e:\\work\\\n", 1, 0, "e:\\work\\",
     "e:\\work\\\\job_tmp.in", "Gr"},
    {"language en", "[Language]\nLanguage=en\n", 1, 0, "d:\\tmp", "d:\\tmp\\job_tmp.in", "En"},
    {"language cut to 15", "[Language]\nLanguage=abcdefghijklmnopq\n", 1, 0, "d:\\tmp",
     "d:\\tmp\\job_tmp.in", "Cut"},
};

TEST(ModuleStartup, SettingsAndTheirDefaults) {
    for (const SettingsCase& c : kSettingsCases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder panel;
        if (c.tavIni != nullptr)
            WriteFile(panel.File("tav.ini"), c.tavIni);
        WriteFile(panel.File("NetNames.ini"), kNetNames);
        // The language files differ in nothing but their text, so the text found in the table
        // tells which one was opened. This is the file used when tav.ini names no language.
        WriteFile(panel.File("chan_gr.txt"), "[S1]\nTEXT=Gr\n");
        WriteFile(panel.File("chan_en.txt"), "[S1]\nTEXT=En\n");
        // The language "abcdefghijklmnopq" has 17 letters and is cut to the 15 letters up to "o".
        // The text "Cut" can be found only if the shortened name was used to form the file name.
        WriteFile(panel.File("chan_abcdefghijklmno.txt"), "[S1]\nTEXT=Cut\n");
        StartupRun run(panel.path());
        EXPECT_EQ(run.settings.SkipExistenceCheck, c.skipExistenceCheck);
        EXPECT_EQ(run.settings.MachineSwitchMode, c.machineSwitchMode);
        EXPECT_STREQ(run.settings.TempDirectory, c.tempDirectory);
        EXPECT_STREQ(run.settings.ListingFilePath, c.listingFilePath);
        EXPECT_EQ(run.setText, c.setText);
        // NetNames.ini is present in each row, so the loader has nothing to report, with or
        // without a tav.ini.
        EXPECT_TRUE(run.messages.empty());
        EXPECT_FALSE(run.providerLoaded);
    }
}

// "\job_tmp.in" adds 11 characters. A directory of 116 gives a path of 127, which still fits; 117
// gives 128, which does not. The path is then left empty instead of cut, while TempDirectory
// itself keeps its full value.
TEST(ModuleStartup, TempDirTooLongForTheListingFileLeavesItsPathEmpty) {
    const struct {
        size_t length;
        bool fits;
    } cases[] = {{116, true}, {117, false}, {124, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TemporaryFolder panel;
        // The drive prefix "e:\" takes three characters, so the filler is three shorter than the
        // wanted length.
        std::string directory = "e:\\" + std::string(c.length - 3, 'd');
        WriteFile(panel.File("tav.ini"), "[DIRECTORIES]\nTempDir=" + directory + "\n");
        StartupRun run(panel.path());
        EXPECT_EQ(run.settings.TempDirectory, directory);
        EXPECT_EQ(std::string(run.settings.ListingFilePath),
                  c.fits ? directory + "\\job_tmp.in" : std::string());
    }
}

// A value of 200 characters is cut to 124, which is also the longest directory used in the test
// above.
TEST(ModuleStartup, TempDirIsReadWithRoomFor124Characters) {
    TemporaryFolder panel;
    WriteFile(panel.File("tav.ini"), "[DIRECTORIES]\nTempDir=" + std::string(200, 't') + "\n");
    StartupRun run(panel.path());
    EXPECT_EQ(std::string(run.settings.TempDirectory), std::string(124, 't'));
}

// The panel folder is empty. Start-up still runs to its end: it creates the variable client and
// leaves just the channel table out.
TEST(ModuleStartup, MissingNetworkNamesFileIsReportedOnce) {
    TemporaryFolder panel;
    StartupRun run(panel.path());
    // Comparing the whole vector checks the number of messages as well as the text, so a second
    // report fails here.
    EXPECT_EQ(run.messages, std::vector<std::string>{"No TAV-Name"});
    EXPECT_EQ(run.settings.ChannelTablePointer, nullptr);
    EXPECT_NE(run.settings.VariableClient, nullptr);
}

// The first run has already shut down when the second begins, so a difference would mean that
// state of the first load survived the shutdown.
TEST(ModuleStartup, LoadingTwiceGivesTheSameSettings) {
    TemporaryFolder panel;
    WriteFile(panel.File("tav.ini"),
              "[GLOBAL]\nDornMachineName=MachineSwitch\n"
              "[DIRECTORIES]\nTempDir=x:\\t\n");
    StartupRun first(panel.path());
    StartupRun second(panel.path());
    EXPECT_EQ(first.settings.MachineSwitchMode, second.settings.MachineSwitchMode);
    EXPECT_STREQ(first.settings.ListingFilePath, second.settings.ListingFilePath);
}

// The provider is looked for at "..\opdesk\kelp32.dll", relative to the current directory.
class ProviderTest : public ::testing::Test {
  protected:
    // Builds two sibling folders, "opdesk" with the library and "run" as the current directory, so
    // that the relative path of the lookup leads from one to the other. The library is stored with
    // the ending .so although it is asked for as .dll.
    void Install(const char* builtProvider) {
        mkdir(folder_.File("opdesk").c_str(), 0755);
        mkdir(folder_.File("run").c_str(), 0755);
        std::string bytes;
        ASSERT_TRUE(testing_support::ReadFile(builtProvider, &bytes));
        WriteFile(folder_.File("opdesk/kelp32.so"), bytes);
        // The old directory is saved before the change, because TearDown uses it to go back. While
        // the buffer is empty there is nothing to restore.
        ASSERT_NE(getcwd(savedDirectory_, sizeof savedDirectory_), nullptr);
        ASSERT_EQ(chdir(folder_.File("run").c_str()), 0);
    }
    // Runs before the members are destroyed, so the process has already left folder_ when that
    // folder's object goes away.
    void TearDown() override {
        if (savedDirectory_[0] != '\0') {
            EXPECT_EQ(chdir(savedDirectory_), 0);
        }
        // The variable belongs to the whole process and would otherwise still be set in the tests
        // that follow.
        unsetenv("KELP_TEMPDIR");
    }
    TemporaryFolder folder_;
    TemporaryFolder panel_;
    char savedDirectory_[4096] = "";
};

// The provider and tav.ini give different directories, so the value found shows who answered.
TEST_F(ProviderTest, ProviderAnswersEveryReadOfStartUpAndTheChannelLoader) {
    Install(JOBLIST_TEST_PROVIDER);
    setenv("KELP_TEMPDIR", "p:\\provided", 1);
    WriteFile(panel_.File("tav.ini"), "[DIRECTORIES]\nTempDir=e:\\file\n");
    WriteFile(panel_.File("NetNames.ini"), kNetNames);
    StartupRun run(panel_.path());
    EXPECT_TRUE(run.providerLoaded);
    EXPECT_STREQ(run.settings.TempDirectory, "p:\\provided");
    // Neither value can come from the file: without these keys the platform's reader gives mode 0
    // and SkipExistenceCheck 1, as the "no tav.ini" row shows.
    EXPECT_EQ(run.settings.MachineSwitchMode, 1);
    EXPECT_EQ(run.settings.SkipExistenceCheck, 0);
    // The provider knows no "owner": the loader read through it, not the file.
    EXPECT_EQ(run.messages, std::vector<std::string>{"No TAV-Name"});
}

// The same files and the same variable as in the test before, but the file's directory wins and
// the loader finds its owner in NetNames.ini. A provider is taken as a whole or not at all.
TEST_F(ProviderTest, ProviderLackingAFunctionIsUnloadedAndThePlatformReaderServes) {
    Install(JOBLIST_TEST_PARTIAL_PROVIDER);
    setenv("KELP_TEMPDIR", "p:\\provided", 1);
    WriteFile(panel_.File("tav.ini"), "[DIRECTORIES]\nTempDir=e:\\file\n");
    WriteFile(panel_.File("NetNames.ini"), kNetNames);
    StartupRun run(panel_.path());
    EXPECT_FALSE(run.providerLoaded);
    EXPECT_STREQ(run.settings.TempDirectory, "e:\\file");
    EXPECT_TRUE(run.messages.empty());
}

}  // namespace
