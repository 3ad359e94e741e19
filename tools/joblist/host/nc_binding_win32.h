// The command's NC variable services on Windows. The library binds "@RXVar.Var2[:machine]" with
// CoGetObject: MkParseDisplayName finds the class of the ProgID RXVar.Var2 and asks its class
// object to parse the name. The command registers a class object of its own for that class, for
// this process only (CoRegisterClassObject), which parses the names registered here into pointer
// monikers of the command's services; the registry and other processes are left as they are, so
// the ProgID must be registered on the machine, as it is on a panel PC.
#pragma once

#include <windows.h>

#include <string>

namespace joblist_tool {

// False, with the reason, when the ProgID is not registered.
bool NcBindingAvailable(std::string& reason);

// Makes the object bindable by the display name, compared without regard to case as the ProgID
// is; null takes the name back. The first registration registers the class object, the last
// removal revokes it.
HRESULT RegisterBindableObject(LPCOLESTR displayName, IUnknown* object);

}  // namespace joblist_tool
