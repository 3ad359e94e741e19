// The host's file service as the library uses it: program addresses, existence queries and
// wildcard listings into the ListingFile.
#pragma once

#include "platform/com.h"

// How an address names a program directory: the prefix, then the local drive's marker, or the
// named NC's marker followed by the NC's name, then the directory with forward slashes
// ("RX://domain/HD-NC/MPF.DIR", "RX://domain/NET:NC2/WKS.DIR/SHAFT.WPD").
inline constexpr char kProgramAddressPrefix[] = "RX://domain/";
inline constexpr char kLocalDriveMarker[] = "HD-NC";
inline constexpr char kNamedNcMarker[] = "NET:";

// Replaces the address (a directory in UTF-16) by its "RX://domain/..." form; an empty NC name
// stands for the local drive. On an allocation failure the address is released and left null.
void BuildProgramAddress(platform::UniqueBstr& address, BSTR ncName);

// True when the service reports the program in the directory (local drive), or when there is no
// service. False when a string for the call cannot be allocated.
bool ProgramExists(HostFileService* service, const char* directory, const char* name);

// Has the service list the programs matching the pattern in the directory into the ListingFile:
// FindPrograms in machine-switch mode, otherwise FindProgramsSingleNc. An empty NC name addresses
// the local drive. False when the service was not called: there is no ListingFile path, or a
// string for the call cannot be allocated; the ListingFile must then not be read.
bool RequestProgramListing(HostFileService* service, const char* directory, const char* ncName,
                           const char* pattern, LONG flags);
