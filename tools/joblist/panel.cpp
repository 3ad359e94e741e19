// The reads of start-up with the library's sections, keys, defaults and widths. Only what the
// files say is shown; whether the library accepted the channel configuration is its own message.
#include "panel.h"

#include <algorithm>
#include <optional>

#include "ini_file.h"

namespace joblist_tool {
namespace {

constexpr size_t kTempDirectoryWidth = 124;  // read with room for 125, terminator included
constexpr size_t kLanguageCodeWidth = 15;
constexpr size_t kNameListWidth = 255;
constexpr size_t kDefaultNameWidth = 63;
constexpr size_t kConnectionWidth = 31;
constexpr size_t kTextWidth = 15;
constexpr size_t kMaxConnections = 21;

IniFile LoadOrEmpty(const std::string& path, bool* found = nullptr) {
    std::optional<IniFile> file = IniFile::Load(path);
    if (found != nullptr)
        *found = file.has_value();
    return file ? *file : IniFile::Parse("");
}

bool IsListSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

std::vector<std::string> SplitNameList(const std::string& list) {
    std::vector<std::string> names;
    std::string current;
    for (char c : list) {
        if (!IsListSeparator(c)) {
            current.push_back(c);
            continue;
        }
        if (!current.empty())
            names.push_back(current);
        current.clear();
    }
    if (!current.empty())
        names.push_back(current);
    return names;
}

std::string DisplayText(const IniFile& language, const std::string& name) {
    std::string text = CutTo(language.Value(name, "TEXT", ""), kNameListWidth);
    return CutTo(text.empty() ? name : text, kTextWidth);
}

ChannelInfo ReadChannel(const IniFile& names, const IniFile& language, const std::string& name) {
    ChannelInfo channel;
    channel.name = name;
    channel.text = DisplayText(language, name);
    channel.ncName = CutTo(names.Value(name, "LogNCName", ""), kTextWidth);
    channel.ncText = channel.ncName.empty() ? "" : DisplayText(language, channel.ncName);
    channel.chanNumValue = names.IntValue(name, "ChanNum", -1);
    channel.isAGap = EqualsIgnoreCase(names.Value(name, "IsAGap", "False"), "TRUE");
    return channel;
}

std::vector<std::string> ConnectedNcs(const IniFile& names, const std::string& section) {
    std::vector<std::string> ncs;
    for (const std::string& key : names.Keys(section)) {
        if (ncs.size() == kMaxConnections)
            break;
        if (key.size() < 5 || !EqualsIgnoreCase(key.substr(0, 5), "conn_"))
            continue;
        std::string value = CutTo(names.Value(section, key, ""), kConnectionWidth);
        if (!value.empty())
            ncs.push_back(value);
    }
    return ncs;
}

}  // namespace

std::string NativePath(std::string windowsPath) {
    std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
    return windowsPath;
}

PanelSettings ReadPanelSettings(const std::string& panelDirectory) {
    PanelSettings settings;
    IniFile tav =
        LoadOrEmpty(FindFileIgnoringCase(panelDirectory, "tav.ini"), &settings.settingsFileFound);
    settings.ignoreMissingProgramAndChan =
        tav.IntValue("Program", "IgnoreMissingProgramAndChan", 0);
    settings.testsOn = settings.ignoreMissingProgramAndChan != 0;
    settings.machineName = CutTo(tav.Value("GLOBAL", "DornMachineName", ""), kTempDirectoryWidth);
    settings.machineSwitchMode = EqualsIgnoreCase(settings.machineName, "MachineSwitch");
    settings.tempDirectory =
        CutTo(tav.Value("DIRECTORIES", "TempDir", "d:\\tmp"), kTempDirectoryWidth);
    settings.listingFilePath = settings.tempDirectory + "\\job_tmp.in";
    settings.languageCode = CutTo(tav.Value("Language", "Language", "gr"), kLanguageCodeWidth);
    settings.languageFileName = "chan_" + settings.languageCode + ".txt";
    return settings;
}

NetworkNames ReadNetworkNames(const std::string& panelDirectory, const std::string& languageFile) {
    NetworkNames network;
    IniFile names =
        LoadOrEmpty(FindFileIgnoringCase(panelDirectory, "NetNames.ini"), &network.fileFound);
    IniFile language = LoadOrEmpty(FindFileIgnoringCase(panelDirectory, languageFile));
    network.owner = CutTo(names.Value("own", "owner", ""), kConnectionWidth);
    if (network.owner.empty())
        return network;
    network.connectedNcs = ConnectedNcs(names, "conn " + network.owner);
    std::string chanSection = "chan " + network.owner;
    network.showChanMenu = names.Value(chanSection, "ShowChanMenu", "False");
    network.menuOn = EqualsIgnoreCase(network.showChanMenu, "true");
    network.defaultSet =
        CutTo(names.Value(chanSection, "DEFAULT_logChanSet", ""), kDefaultNameWidth);
    network.defaultChannel =
        CutTo(names.Value(chanSection, "DEFAULT_logChan", ""), kDefaultNameWidth);
    std::string setList = CutTo(names.Value(chanSection, "LogChanSetList", ""), kNameListWidth);
    for (const std::string& setName : SplitNameList(setList)) {
        ChannelSetInfo set{setName, DisplayText(language, setName), {}};
        std::string channelList = CutTo(names.Value(setName, "LogChanList", ""), kNameListWidth);
        for (const std::string& channelName : SplitNameList(channelList))
            set.channels.push_back(ReadChannel(names, language, channelName));
        network.sets.push_back(std::move(set));
    }
    return network;
}

std::string CommandFilePath(const PanelSettings& settings, const std::string& name) {
    return settings.tempDirectory + "\\" + name + ".in";
}

}  // namespace joblist_tool
