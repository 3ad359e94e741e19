// What one invocation sets up before it calls the library: the panel's settings, the loaded
// library, and the two services that the host offers it.
#pragma once

#include <memory>
#include <string>

#include "host/invocation.h"
#include "host/library.h"
#include "host/nc_variables.h"
#include "host/panel.h"
#include "host/private_temp.h"
#include "host/program_drive.h"
#include "host/recording_services.h"
#include "support/messages.h"

namespace joblist_tool {

struct Host {
    explicit Host(const Options& chosen) : options(chosen), messages(chosen.trace) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    // The drive, behind its recording layer; null without --drive.
    HostFileService* FileService() { return fileService.get(); }
    // Whether the library writes into a private TempDir of this run (see private_temp.h): not
    // when the profile provider answers another TempDir.
    bool PrivateTemp() const { return privateTemp != nullptr && !providerTempDir; }
    // Whether the NC variables of --nc-variables stand in for the NC variable service.
    bool OffersNcVariables() const {
        return !options.ncVariables.empty() && ncVariablesNotOffered.empty();
    }

    // Removed last, after the library is unloaded. The library reads its profile files there.
    std::unique_ptr<PrivateTempDir> privateTemp;
    // The profile provider the user named answers TempDir itself, so the library writes there.
    bool providerTempDir = false;
    const Options& options;
    Messages messages;
    // Tells the run being recorded what the services were asked (recording_services.h).
    ServiceRecorder recorder;
    PanelSettings settings;  // TempDir and ListingFile are the private folder's when there is one
    JoblistLibrary library;
    std::unique_ptr<ProgramDrive> drive;
    std::unique_ptr<RecordingFileService> fileService;
    std::unique_ptr<NcVariableServices> ncVariables;
    // Why the NC variables named could not be offered (on Windows: no NC variable service is
    // registered to stand in for), told once as a warning; the run goes on without them, as
    // without --nc-variables. Empty when they are offered or none were named.
    std::string ncVariablesNotOffered;
    // The command's own core, when a run is recorded: its private folder, and natively the NC
    // variable services registered with its binder.
    std::unique_ptr<PrivateTempDir> coreTemp;
    ComFunctions coreCom;
    std::unique_ptr<NcVariableServices> coreNcVariables;
};

// Reads the panel settings, makes the temporary directory (for run, scan and check a private one
// unless --panel-tempdir), loads the library and sets up the services. An exit status other than
// kExitSuccess, with the message given, when it cannot.
int SetUpHost(Host& host);

// Registers the NC variable services (--nc-variables) for the command's own copy of the core as
// well, where it binds through a binder of its own; false with the reason when it cannot.
bool OfferNcVariablesToCore(Host& host, std::string& error);

}  // namespace joblist_tool
