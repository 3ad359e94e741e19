#include "commands/check_watch.h"

#include <memory>
#include <string>
#include <vector>

#include "host/file_watch.h"
#include "host/host.h"
#include "views/report_words.h"

namespace joblist_tool {
namespace {

// The job lists, the panel's files (a missing one too, so that making it counts) and the NC
// variables, which each round's set-up reads. The language file is the one this round's set-up
// named. The project file is read once, with the command line.
std::vector<std::string> WatchedFiles(const Host& host) {
    const Options& options = host.options;
    std::vector<std::string> files = options.arguments;
    files.push_back(options.panel + "/tav.ini");
    files.push_back(options.panel + "/NetNames.ini");
    if (!host.settings.languageFileName.empty())
        files.push_back(options.panel + "/" + host.settings.languageFileName);
    if (!options.ncVariables.empty())
        files.push_back(options.ncVariables);
    return files;
}

}  // namespace

int WatchChecks(Host& host, int (*checkOnce)(Host&)) {
    for (bool first = true;; first = false) {
        std::unique_ptr<FileWatch> watch;
        size_t watched = 0;
        {
            // One library at a time: this round's is unloaded before the next one loads.
            Host round(host.options);
            bool setUp = SetUpHost(round) == kExitSuccess;
            std::vector<std::string> files = WatchedFiles(round);
            watched = files.size();
            // Made before the check, so that a save during the check is not lost.
            watch = std::make_unique<FileWatch>(files);
            if (!watch->Ready()) {
                host.messages.Error(watch->Reason());
                return kExitSetup;
            }
            // Files of a folder that cannot be watched would never start a round: said, not
            // passed over in silence.
            if (!watch->Reason().empty())
                host.messages.Warn(watch->Reason() + "; its files are not watched");
            if (setUp)
                checkOnce(round);
        }
        TellWatching(watched, first);
        std::vector<std::string> changed = watch->Wait();
        if (changed.empty()) {
            host.messages.Error(watch->Reason());
            return kExitSetup;
        }
        TellChanged(changed);
        ForgetPanelReads();
    }
}

}  // namespace joblist_tool
