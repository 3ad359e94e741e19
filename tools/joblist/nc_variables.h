// The NC variable service of the tool: one object per NC of an NC-variables file, registered
// with the library under the monikers "@RXVar.Var2" and "@RXVar.Var2:<nc>".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "library.h"
#include "service_events.h"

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

// Reads the file; nothing, with a message, when it cannot be read or holds a bad value.
std::optional<std::vector<NcVariables>> LoadNcVariables(const std::string& path,
                                                        std::string& error);

class NcVariableServices {
  public:
    // `events` is the host's pointer, read at each call: it may be installed after this.
    NcVariableServices(const ComFunctions& com, const Diagnostics& diagnostics,
                       ServiceEvents* const& events)
        : com_(com), diagnostics_(diagnostics), events_(events) {}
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
    const Diagnostics& diagnostics_;
    ServiceEvents* const& events_;
    std::vector<std::u16string> registeredNames_;
};

}  // namespace joblist_tool
