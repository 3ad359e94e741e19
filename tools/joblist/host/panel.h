// What the library reads from the panel directory at start-up, as the library's own start-up code
// reads it: the settings of "tav.ini" and the channel configuration of "NetNames.ini". The tool
// runs a copy of that code (the core library, linked in) on the same files with the same
// platform rules, since the library's tables are not exported.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channels/channel_types.h"

namespace joblist_tool {

struct PanelSettings {
    bool settingsFileFound = false;
    std::string settingsFilePath;  // tav.ini as found in the panel directory
    long ignoreMissingProgramAndChan = 0;
    bool testsOn = false;  // the library's SkipExistenceCheck is 0
    std::string machineName;
    bool machineSwitchMode = false;
    std::string tempDirectory;    // as written, a Windows path
    std::string listingFilePath;  // empty when the library leaves it empty (TempDir too long)
    std::string languageCode;
    std::string languageFileName;
    bool languageFileFound = false;
    std::string languageFilePath;  // as found in the panel directory
};

struct ChannelInfo {
    std::string name, text;
    std::string ncName, ncText;
    int channelNumber = 0;  // as the loader stored it
    bool isAGap = false;
};

struct ChannelSetInfo {
    std::string name, text;
    std::vector<ChannelInfo> channels;
};

// A message box of the channel-table load, and the place in NetNames.ini that the failing read
// concerns (line 0: the file has no such entry).
struct StartupMessage {
    std::string caption, text;
    std::string file;
    unsigned line = 0;
};

struct NetworkNames {
    bool fileFound = false;
    std::string filePath;  // the file as found in the panel directory
    std::string owner;
    std::vector<std::string> connectedNcs;
    std::string showChanMenu;
    bool menuOn = false;
    std::string defaultSet, defaultChannel;
    std::vector<ChannelSetInfo> sets;  // as the library loaded them, up to a failing set
    std::vector<StartupMessage> messages;
    // The core's own tables as start-up left them, for its explanations; the table is null where
    // start-up published none (menu off or load failed).
    std::shared_ptr<const ChannelTable> channelTable;
    ConnectionList connections{};
};

// Both run start-up's reads once per panel directory (JOBLIST_WINDIR is set to it).
PanelSettings ReadPanelSettings(const std::string& panelDirectory);
NetworkNames ReadNetworkNames(const std::string& panelDirectory, const std::string& languageFile);
// Forgets what they read: the panel's files changed.
void ForgetPanelReads();

// The language files of the panel directory ("chan_<code>.txt", any case), by their codes.
std::vector<std::string> LanguageCodes(const std::string& panelDirectory);
// The channel sets as the library's loader reads them with the texts of another language file of
// the panel directory: the channel table of a panel switched to that language.
std::vector<ChannelSetInfo> ReadChannelSetsIn(const std::string& panelDirectory,
                                              const std::string& languageFile);

// The command's own copy of the core, started on a profile folder as the library starts at its
// load (its messages are not shown again), and shut down when this goes.
class StartedCore {
  public:
    explicit StartedCore(const std::string& profileFolder);
    StartedCore(const StartedCore&) = delete;
    StartedCore& operator=(const StartedCore&) = delete;
    ~StartedCore();
};

// "FILE:LINE" (or "FILE") of a start-up message, for the front of a diagnostic.
std::string MessageLocation(const StartupMessage& message);

// "<TempDir>\<name>.in", the CommandFile path as the library forms it; empty where the library
// refuses it (longer than its field allows).
std::string CommandFilePath(const PanelSettings& settings, const std::string& name);
// The native form of a Windows path as the library opens it (the platform's own rule: a drive
// letter through JOBLIST_DRIVE_<letter>, backslashes become slashes); empty when the library
// cannot open it natively. On Windows the path itself.
std::string NativePath(std::string windowsPath);
// The native path for messages, or the path as the library wrote it when it has none.
std::string ShownPath(const std::string& windowsPath);
// Why NativePath gives nothing for this path, in words for a message.
std::string NativePathProblem(const std::string& windowsPath);

}  // namespace joblist_tool
