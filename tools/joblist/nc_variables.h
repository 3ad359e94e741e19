// The NC variable service of the tool: one object per NC of an NC-variables file, registered
// with the library under the monikers "@RXVar.Var2" and "@RXVar.Var2:<nc>".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "library.h"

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
    NcVariableServices(const ComFunctions& com, const Diagnostics& diagnostics)
        : com_(com), diagnostics_(diagnostics) {}
    NcVariableServices(const NcVariableServices&) = delete;
    NcVariableServices& operator=(const NcVariableServices&) = delete;
    // Takes the registrations back; the objects live on while the library still holds them.
    ~NcVariableServices();

    // Registers one service per reachable NC. False when the library cannot bind services.
    bool Register(const std::vector<NcVariables>& ncs);

  private:
    bool RegisterName(const std::string& displayName, IUnknown* service);

    const ComFunctions& com_;
    const Diagnostics& diagnostics_;
    std::vector<std::u16string> registeredNames_;
};

}  // namespace joblist_tool
