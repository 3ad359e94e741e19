// What the library reads from the panel directory at start-up, read again by the tool with its
// own profile reader: the settings of "tav.ini" and the channel configuration of "NetNames.ini".
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

struct PanelSettings {
    bool settingsFileFound = false;
    long ignoreMissingProgramAndChan = 0;
    bool testsOn = false;  // the library's SkipExistenceCheck is 0
    std::string machineName;
    bool machineSwitchMode = false;
    std::string tempDirectory;  // as written, a Windows path
    std::string listingFilePath;
    std::string languageCode;
    std::string languageFileName;
};

struct ChannelInfo {
    std::string name, text;
    std::string ncName, ncText;
    long chanNumValue = -1;  // as written; the library keeps its low 8 bits
    bool isAGap = false;
};

struct ChannelSetInfo {
    std::string name, text;
    std::vector<ChannelInfo> channels;
};

struct NetworkNames {
    bool fileFound = false;
    std::string owner;
    std::vector<std::string> connectedNcs;
    std::string showChanMenu;
    bool menuOn = false;
    std::string defaultSet, defaultChannel;
    std::vector<ChannelSetInfo> sets;
};

PanelSettings ReadPanelSettings(const std::string& panelDirectory);
NetworkNames ReadNetworkNames(const std::string& panelDirectory, const std::string& languageFile);

// "<TempDir>\<name>.in", the CommandFile path exactly as the library forms it.
std::string CommandFilePath(const PanelSettings& settings, const std::string& name);
// The native form of a Windows path as the library opens it: backslashes become slashes.
std::string NativePath(std::string windowsPath);

}  // namespace joblist_tool
