// The NC variable service of the tool: one object per NC of an NC-variables file, registered
// with the library under the monikers "@RXVar.Var2" and "@RXVar.Var2:<nc>".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/library.h"
#include "host/recording_services.h"
#include "support/messages.h"

namespace joblist_tool {

// The section of the NC that the moniker without a machine name reaches.
constexpr const char* kDefaultNcSection = "default";

// The variables of one NC: variable name as in the path after "/NCK/Configuration/"
// ("maxnumChannels", "chanAssignment[2]"), compared without regard to case, and its value.
struct NcVariables {
    std::string name;
    bool reachable = true;
    std::map<std::string, long> values;
};

// The NC as the file names its section: "default" for the NC reached without a name.
std::string NcLabel(const NcVariables& nc);

// Reads the file; nothing, with a message, when it cannot be read or holds a bad value.
std::optional<std::vector<NcVariables>> LoadNcVariables(const std::string& path,
                                                        std::string& error);

class NcVariableServices {
  public:
    // What the services are asked is told to the recorder's listener (recording_services.h).
    NcVariableServices(const ComFunctions& com, const Messages& messages,
                       const ServiceRecorder& recorder)
        : com_(com), messages_(messages), recorder_(recorder) {}
    NcVariableServices(const NcVariableServices&) = delete;
    NcVariableServices& operator=(const NcVariableServices&) = delete;
    // Takes the registrations back; the objects live on while the library still holds them.
    ~NcVariableServices();

    // Registers one service per reachable NC. The NCs marked unreachable, and those of
    // `otherNcs` (the NCs the panel's files name) that the file lacks, get an object that
    // refuses the bind, so that the refusal can be reported. False when the library cannot bind
    // services.
    bool Register(const std::vector<NcVariables>& ncs, const std::vector<std::string>& otherNcs);

  private:
    bool RegisterName(const std::string& displayName, IUnknown* service, bool traced);

    const ComFunctions& com_;
    const Messages& messages_;
    const ServiceRecorder& recorder_;
    std::vector<std::u16string> registeredNames_;
};

}  // namespace joblist_tool
