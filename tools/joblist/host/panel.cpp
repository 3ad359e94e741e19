// The reads of start-up, by the library's own code: the core library's start-up and channel
// loader run here on the panel directory, with the platform's profile reader and path rules,
// and the settings and tables they leave are copied out. The only file of the tool that knows
// the core's module state; panel_posix.cpp and panel_win32.cpp point its reads at the panel.
#include "host/panel.h"

#include <dirent.h>

#include <algorithm>
#include <map>

#include "channels/channel_loader.h"
#include "host/panel_platform.h"
#include "host/startup_folder.h"
#include "joblist/job_session.h"
#include "module/startup.h"
#include "support/ascii.h"

namespace joblist_tool {
namespace {

constexpr const char* kSettingsFile = kSettingsFileName;
constexpr const char* kNetworkNamesFile = kNetworkNamesFileName;

struct StartupView {
    PanelSettings settings;
    NetworkNames network;
};

// The core's start-up in the start-up folder, where its provider path finds only the provider
// the user named (startup_folder.h). Without that folder it does not run: the tables stay empty,
// and the set-up, which needs the same folder for the library, tells why.
void StartModule() {
    InStartupFolder startup;
    if (startup.Entered())
        ModuleStartup();
}

void CaptureMessage(const char* caption, const char* text, void* context) {
    static_cast<std::vector<StartupMessage>*>(context)->push_back(
        StartupMessage{caption, text, "", 0});
}

// The line of a failed load: the entry the loader names, else its section's header, else the
// entry that named that section.
unsigned LineOfFailure(const std::string& panelDirectory) {
    const ChannelLoaderState& state = gChannelLoaderState;
    const ProfilePlace& failed = state.failedEntry;
    const ProfilePlace& naming = state.namingEntry;
    const std::pair<const ProfilePlace*, bool> places[] = {
        {&failed, true}, {&failed, false}, {&naming, true}};
    for (const auto& [place, withKey] : places) {
        if (place->section[0] == '\0')
            continue;
        const char* key = withKey && place->key[0] != '\0' ? place->key : nullptr;
        uint32_t line = ProfileEntryLine(panelDirectory, kNetworkNamesFile, place->section, key);
        if (line != 0)
            return line;
    }
    return 0;
}

void CopyTables(NetworkNames& network) {
    for (int i = 0; i < gConnectionList.count; ++i)
        network.connectedNcs.push_back(gConnectionList.names[i]);
    network.defaultSet = gChannelLoaderState.defaultSetName;
    network.defaultChannel = gChannelLoaderState.defaultChannelName;
    // A load that failed inside a set leaves that set behind the counted ones, with the channels
    // it had read completely.
    int sets = gChannelTable.setCount;
    if (gChannelLoaderState.lastError != kNoChannelError && sets < kMaxChannelSets &&
        gChannelTable.sets[sets].name[0] != '\0') {
        ++sets;
    }
    for (int s = 0; s < sets; ++s) {
        const ChannelSet& set = gChannelTable.sets[s];
        ChannelSetInfo info{set.name, set.text, {}};
        for (int c = 0; c < set.channelCount; ++c) {
            const ChannelEntry& entry = set.channels[c];
            info.channels.push_back(ChannelInfo{entry.name, entry.text, entry.ncName, entry.ncText,
                                                entry.chanNum, entry.isAGap != 0});
        }
        network.sets.push_back(std::move(info));
    }
}

// Start-up itself, then a few reads through the reader it bound for what it keeps no copy of
// (the raw values behind its decisions).
StartupView RunStartup(const std::string& panelDirectory) {
    StartupView view;
    std::vector<StartupMessage> messages;
    BeginStartupReads(panelDirectory, CaptureMessage, &messages);
    StartModule();

    PanelSettings& s = view.settings;
    const StartupReadings& read = gStartupReadings;
    s.settingsFilePath = LocatePanelFile(panelDirectory, kSettingsFile, s.settingsFileFound);
    s.ignoreMissingProgramAndChan = static_cast<int32_t>(read.ignoreMissingProgramAndChan);
    s.testsOn = gModuleSettings.SkipExistenceCheck == 0;
    s.machineName = read.machineName;
    s.machineSwitchMode = gModuleSettings.MachineSwitchMode != 0;
    s.tempDirectory = gModuleSettings.TempDirectory;
    s.listingFilePath = gModuleSettings.ListingFilePath;
    s.languageCode = read.languageCode;
    s.languageFileName = read.languageFileName;
    s.languageFilePath =
        LocatePanelFile(panelDirectory, read.languageFileName, s.languageFileFound);

    NetworkNames& n = view.network;
    n.filePath = LocatePanelFile(panelDirectory, kNetworkNamesFile, n.fileFound);
    // What the loader read and made of it.
    n.owner = gChannelLoaderState.owner;
    n.showChanMenu = gChannelLoaderState.menuSwitch;
    n.menuOn = gChannelLoaderState.menuSwitchedOn != 0;
    CopyTables(n);
    if (gModuleSettings.ChannelTablePointer != nullptr)
        n.channelTable = std::make_shared<const ChannelTable>(*gModuleSettings.ChannelTablePointer);
    n.connections = gConnectionList;
    unsigned line = LineOfFailure(panelDirectory);
    for (StartupMessage& message : messages) {
        message.file = n.filePath;
        message.line = line;
    }
    n.messages = std::move(messages);
    ModuleShutdown();
    EndStartupReads();
    return view;
}

// Start-up's reads of each panel directory, kept, since a command asks for them several times; of
// a few directories at most, since the language server's editor may name any number of them.
constexpr size_t kKeptPanels = 8;

std::map<std::string, StartupView>& Views() {
    static std::map<std::string, StartupView> views;
    return views;
}

const StartupView& Startup(const std::string& panelDirectory) {
    std::map<std::string, StartupView>& views = Views();
    auto known = views.find(panelDirectory);
    if (known == views.end()) {
        if (views.size() >= kKeptPanels)
            views.clear();
        known = views.emplace(panelDirectory, RunStartup(panelDirectory)).first;
    }
    return known->second;
}

}  // namespace

void ForgetPanelReads() {
    Views().clear();
}

PanelSettings ReadPanelSettings(const std::string& panelDirectory) {
    return Startup(panelDirectory).settings;
}

NetworkNames ReadNetworkNames(const std::string& panelDirectory, const std::string&) {
    return Startup(panelDirectory).network;
}

std::vector<std::string> LanguageCodes(const std::string& panelDirectory) {
    std::vector<std::string> codes;
    DIR* directory = opendir(panelDirectory.c_str());
    if (directory == nullptr)
        return codes;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name.size() > 9 && EqualsIgnoreCase(name.substr(0, 5), "chan_") &&
            EqualsIgnoreCase(name.substr(name.size() - 4), ".txt"))
            codes.push_back(name.substr(5, name.size() - 9));
    }
    closedir(directory);
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<ChannelSetInfo> ReadChannelSetsIn(const std::string& panelDirectory,
                                              const std::string& languageFile) {
    std::vector<StartupMessage> messages;
    BeginStartupReads(panelDirectory, CaptureMessage, &messages);
    StartModule();
    LoadChannelTable(kNetworkNamesFile, languageFile.c_str(), &gModuleSettings.ChannelTablePointer);
    NetworkNames network;
    CopyTables(network);
    ModuleShutdown();
    EndStartupReads();
    return network.sets;
}

StartedCore::StartedCore(const std::string& profileFolder) {
    std::vector<StartupMessage> messages;
    BeginStartupReads(profileFolder, CaptureMessage, &messages);
    StartModule();
    EndStartupReads();
}

StartedCore::~StartedCore() {
    ModuleShutdown();
}

std::string MessageLocation(const StartupMessage& message) {
    return message.line != 0 ? message.file + ":" + std::to_string(message.line) : message.file;
}

std::string CommandFilePath(const PanelSettings& settings, const std::string& name) {
    char path[kPathFieldSize];
    if (!FormCommandFilePath(settings.tempDirectory.c_str(), name.c_str(), path))
        return "";
    return path;
}

}  // namespace joblist_tool
