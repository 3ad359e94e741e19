// Set-up and tear-down of the host, in the order the library needs: the settings folder before
// the load, the services after it, and the registrations taken back before the unload.
#include "host/host.h"

#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "host/panel_platform.h"
#include "host/startup_folder.h"
#include "module/startup.h"
#include "settings/settings.h"
#include "support/ascii.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr const char* kTemporaryVariable = "TMPDIR (or TMP)";
#else
constexpr const char* kSeparators = "/";
constexpr const char* kTemporaryVariable = "TMPDIR";
#endif

// The library writes the CommandFile and the ListingFile into TempDir but never creates it. A
// drive ("d:") or the root is not made.
bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find_first_of(kSeparators, 1);;
         slash = path.find_first_of(kSeparators, slash + 1)) {
        std::string prefix = path.substr(0, slash);
        bool isDrive = prefix.size() == 2 && prefix[1] == ':';
        if (!prefix.empty() && !isDrive && !MakeDirectory(prefix))
            return false;
        if (slash == std::string::npos)
            return IsDirectory(path);
    }
}

// Every NC that the panel's files name, so that a bind of one the NC variables file lacks can be
// told.
std::vector<std::string> NamedNcs(const std::string& panel) {
    NetworkNames network = ReadNetworkNames(panel, "");
    std::vector<std::string> ncs = network.connectedNcs;
    for (const ChannelSetInfo& set : network.sets) {
        for (const ChannelInfo& channel : set.channels)
            ncs.push_back(channel.ncName);
    }
    ncs.push_back("");  // the NC reached without a machine name
    return ncs;
}

// The library's message at start-up, with the place in NetNames.ini that it concerns.
void PassOnStartupOutput(Host& host) {
    std::vector<StartupMessage> messages = ReadNetworkNames(host.options.panel, "").messages;
    std::istringstream lines(host.library.startupOutput);
    std::string line;
    while (std::getline(lines, line)) {
        for (const StartupMessage& message : messages) {
            if (line == message.caption + ": " + message.text) {
                line = MessageLocation(message) + ": " + line;
                break;
            }
        }
        std::fprintf(stderr, "%s\n", ControlsEscaped(line).c_str());
    }
}

// The run's own TempDir, and the settings the library will read from it. A folder too long for
// the library's TempDir would be cut by it, so it is refused here.
bool SetUpPrivateTemp(Host& host, std::string& error) {
    host.privateTemp = std::make_unique<PrivateTempDir>();
    if (!host.privateTemp->Create(host.options.panel, host.settings.languageFileName, error))
        return false;
    const std::string& folder = host.privateTemp->TempDirectory();
    char listing[kPathFieldSize];
    if (folder.size() >= size_t(kTempDirectoryReadSize) ||
        !FormListingFilePath(folder.c_str(), listing)) {
        error = "the private temporary folder " + folder +
                " is too long for the library's TempDir; set " + kTemporaryVariable +
                " to a shorter folder, or give --panel-tempdir";
        return false;
    }
    host.settings.tempDirectory = folder;
    host.settings.listingFilePath = listing;
    return true;
}

// run, scan, check and the language server judge job lists against the panel's files: without
// them every channel argument is refused, and forgetting --panel would read as faulty lines. So a
// panel directory without tav.ini or NetNames.ini is a set-up error, unless the user asked for
// the library's defaults, or named a provider, which answers every read itself.
bool HasPanelFiles(Host& host) {
    const Options& options = host.options;
    bool judgesJobLists =
        options.command == "run" || options.command == "scan" || options.command == "check";
    if (!judgesJobLists || options.libraryDefaults || !options.provider.empty())
        return true;
    std::vector<std::string> missing;
    for (const char* name : {kSettingsFileName, kNetworkNamesFileName}) {
        bool found = false;
        LocatePanelFile(options.panel, name, found);
        if (!found)
            missing.push_back(name);
    }
    if (missing.empty())
        return true;
    std::string files = missing.size() == 1 ? missing[0] + " is" : "tav.ini and NetNames.ini are";
    host.messages.Error("no panel: " + files + " missing in " + options.panel +
                        "; name the panel directory with --panel DIR or panel= in joblist.ini, "
                        "or give --library-defaults to run on the library's defaults");
    return false;
}

int SetUpServices(Host& host) {
    const Options& options = host.options;
    if (!options.drive.empty()) {
        if (!IsDirectory(options.drive)) {
            host.messages.Error("the program drive " + options.drive + " is not a directory");
            return kExitSetup;
        }
        host.drive = std::make_unique<ProgramDrive>(options.drive, host.messages);
        host.fileService = std::make_unique<RecordingFileService>(*host.drive, host.recorder);
    }
    if (options.ncVariables.empty())
        return kExitSuccess;
    std::string error;
    auto ncs = LoadNcVariables(options.ncVariables, error);
    if (!ncs) {
        host.messages.Error(error);
        return kExitSetup;
    }
    // What the machine lacks is no fault of the job lists: they are judged as without the NC
    // variables, and what that leaves out is said once.
    if (!CanOfferNcVariables(host.library, error)) {
        host.ncVariablesNotOffered = error + ": the NC variables of " + options.ncVariables +
                                     " are not offered, and the job lists are judged as without "
                                     "them";
        host.messages.Warn(host.ncVariablesNotOffered);
        return kExitSuccess;
    }
    host.ncVariables =
        std::make_unique<NcVariableServices>(host.library.com, host.messages, host.recorder);
    if (!host.ncVariables->Register(*ncs, NamedNcs(host.options.panel))) {
        host.messages.Error("the NC variable services cannot be registered for the library");
        return kExitSetup;
    }
    return kExitSuccess;
}

}  // namespace

bool OfferNcVariablesToCore(Host& host, std::string& error) {
    if (!host.OffersNcVariables() || host.coreNcVariables)
        return true;
    std::optional<ComFunctions> com = CoreComFunctions();
    if (!com)
        return true;  // the host's registration serves the core as well
    host.coreCom = *com;
    auto ncs = LoadNcVariables(host.options.ncVariables, error);
    if (!ncs)
        return false;
    host.coreNcVariables =
        std::make_unique<NcVariableServices>(host.coreCom, host.messages, host.recorder);
    if (!host.coreNcVariables->Register(*ncs, NamedNcs(host.options.panel))) {
        error = "the NC variable services cannot be registered for the command's own core";
        return false;
    }
    return true;
}

Host::~Host() {
    coreNcVariables.reset();
    ncVariables.reset();
    UnloadJoblistLibrary(library);
}

int SetUpHost(Host& host) {
    const Options& options = host.options;
    std::string error;
    // Code runs only from the library the user chose and the provider the user named: start-up
    // runs in the start-up folder, never in the folder the command was started in.
    if (!ChooseProvider(options.provider, error) || !StartupFolderReady(error)) {
        host.messages.Error(error);
        return kExitSetup;
    }
    if (!options.projectError.empty()) {
        host.messages.Error(options.projectError);
        return kExitSetup;
    }
    if (!IsDirectory(options.panel)) {
        host.messages.Error("the panel directory " + options.panel + " is not a directory");
        return kExitSetup;
    }
    if (!HasPanelFiles(host))
        return kExitSetup;
    host.settings = ReadPanelSettings(options.panel);
    bool writesCommandFiles =
        options.command == "run" || options.command == "scan" || options.command == "check";
    std::string profileFolder = options.panel;
    if (writesCommandFiles && !options.panelTempDir) {
        if (!SetUpPrivateTemp(host, error)) {
            host.messages.Error(error);
            return kExitSetup;
        }
        profileFolder = host.privateTemp->ProfileFolder();
        // A profile provider reads what it reads: the TempDir of the copy holds only when it
        // answers that one.
        PanelSettings answered =
            options.provider.empty() ? host.settings : ReadPanelSettings(profileFolder);
        if (answered.tempDirectory != host.settings.tempDirectory) {
            host.messages.Warn("the profile provider answers TempDir " + answered.tempDirectory +
                               ": the library writes there, not into a private folder");
            host.settings = answered;
            host.providerTempDir = true;
        }
    }
    // The panel's own TempDir, when the library writes there, is used as it is written.
    bool panelTempDir = writesCommandFiles && !host.PrivateTemp();
    const std::string& tempDir = host.settings.tempDirectory;
    std::string tempDirectory = NativePath(tempDir);
    if (panelTempDir && tempDirectory.empty()) {
        host.messages.Warn("TempDir " + tempDir +
                           " cannot be used natively: " + NativePathProblem(tempDir) +
                           "; the library cannot write the CommandFile");
    } else if (panelTempDir && !MakeDirectories(tempDirectory)) {
        host.messages.Warn("cannot create the temporary directory " + tempDirectory);
    }
    if (!LoadJoblistLibrary(options.library, profileFolder, host.library, error)) {
        host.messages.Error(error);
        return kExitSetup;
    }
    // The library's own message at start-up; config shows it in its report instead, and the
    // merge uses none of the settings it is about.
    if (options.command != "config" && options.command != "merge")
        PassOnStartupOutput(host);
    return SetUpServices(host);
}

}  // namespace joblist_tool
