// Program addresses of the host file service ("RX://domain/HD-NC/...", "RX://domain/NET:<nc>/...")
// and the existence query. Every string made for a call is freed as soon as the call returns.
#include "joblist/host_file_service.h"

#include "common/text.h"
#include "settings/settings.h"

namespace {

// ASCII, widened unit by unit: OLECHAR is wchar_t on Win32 and char16_t natively.
constexpr const char* kAddressPrefix = kProgramAddressPrefix;
constexpr UINT kAddressPrefixLength = sizeof kProgramAddressPrefix - 1;
constexpr UINT kLocalDriveMarkerLength = sizeof kLocalDriveMarker - 1;
constexpr UINT kNamedNcMarkerLength = sizeof kNamedNcMarker - 1;
constexpr OLECHAR kBackslash = '\\';
constexpr OLECHAR kSlash = '/';

bool HasAddressPrefix(BSTR address, UINT length) {
    if (length < kAddressPrefixLength)
        return false;
    for (UINT i = 0; i < kAddressPrefixLength; ++i) {
        if (text::ToUpperAscii(address[i]) !=
            text::ToUpperAscii(static_cast<OLECHAR>(kAddressPrefix[i])))
            return false;
    }
    return true;
}

OLECHAR* Append(OLECHAR* cursor, const char* ascii, UINT length) {
    for (UINT i = 0; i < length; ++i)
        *cursor++ = static_cast<OLECHAR>(ascii[i]);
    return cursor;
}

OLECHAR* Append(OLECHAR* cursor, const OLECHAR* text, UINT length) {
    for (UINT i = 0; i < length; ++i)
        *cursor++ = text[i];
    return cursor;
}

// The pieces of one address, written in order into a string of exactly their total length.
struct AddressPieces {
    const char* prefix;
    UINT prefixLength;
    const char* marker;
    UINT markerLength;
    const OLECHAR* ncName;
    UINT ncNameLength;
};

platform::UniqueBstr JoinAddress(const AddressPieces& pieces, BSTR directory, UINT length) {
    UINT total = pieces.prefixLength + pieces.markerLength + pieces.ncNameLength + length;
    platform::UniqueBstr joined(SysAllocStringLen(nullptr, total));
    if (!joined)
        return joined;
    OLECHAR* cursor = joined.get();
    cursor = Append(cursor, pieces.prefix, pieces.prefixLength);
    cursor = Append(cursor, pieces.marker, pieces.markerLength);
    cursor = Append(cursor, pieces.ncName, pieces.ncNameLength);
    Append(cursor, directory, length);
    return joined;
}

}  // namespace

void BuildProgramAddress(platform::UniqueBstr& address, BSTR ncName) {
    BSTR directory = address.get();
    if (directory == nullptr)
        return;
    UINT length = SysStringLen(directory);
    if (HasAddressPrefix(directory, length))
        return;
    // Decided on the text as passed in: "\\SRV" is a network path, "\MPF.DIR" a drive directory.
    bool driveDirectory =
        length >= 1 && directory[0] == kBackslash && (length < 2 || directory[1] != kBackslash);
    for (UINT i = 0; i < length; ++i) {
        if (directory[i] == kBackslash)
            directory[i] = kSlash;
    }

    AddressPieces pieces = {kAddressPrefix, kAddressPrefixLength, nullptr, 0, nullptr, 0};
    UINT ncNameLength = SysStringLen(ncName);
    if (driveDirectory && ncNameLength == 0) {
        pieces.marker = kLocalDriveMarker;
        pieces.markerLength = kLocalDriveMarkerLength;
    } else if (driveDirectory) {
        pieces.marker = kNamedNcMarker;
        pieces.markerLength = kNamedNcMarkerLength;
        pieces.ncName = ncName;
        pieces.ncNameLength = ncNameLength;
    } else if (length >= 2 && directory[0] == kSlash && directory[1] == kSlash) {
        pieces.prefixLength = kAddressPrefixLength - 1;  // "//SRV" keeps its own two slashes
    }
    address = JoinAddress(pieces, directory, length);
}

bool ProgramExists(HostFileService* service, const char* directory, const char* name) {
    if (service == nullptr)
        return true;
    platform::UniqueBstr address = platform::BstrFromAnsi(directory);
    BuildProgramAddress(address, nullptr);  // existence is always asked of the local drive
    platform::UniqueBstr listingPath = platform::BstrFromAnsi("");
    platform::UniqueBstr programName = platform::BstrFromAnsi(name);
    if (!address || !listingPath || !programName)
        return false;
    LONG reserved = 0;
    LONG count = 0;
    service->FindPrograms(address.get(), listingPath.get(), 0, programName.get(), &reserved,
                          &count);
    return count > 0;
}

bool RequestProgramListing(HostFileService* service, const char* directory, const char* ncName,
                           const char* pattern, LONG flags) {
    // Without a path the request would read as an existence query; a cut path would name another
    // file. Either way there is nothing to read back.
    if (gModuleSettings.ListingFilePath[0] == '\0')
        return false;
    platform::UniqueBstr address = platform::BstrFromAnsi(directory);
    platform::UniqueBstr nc;
    if (ncName[0] != '\0') {
        nc = platform::BstrFromAnsi(ncName);
        if (!nc)
            return false;
    }
    BuildProgramAddress(address, nc.get());
    platform::UniqueBstr listingPath = platform::BstrFromAnsi(gModuleSettings.ListingFilePath);
    platform::UniqueBstr programPattern = platform::BstrFromAnsi(pattern);
    if (!address || !listingPath || !programPattern)
        return false;
    LONG reserved = 0;
    LONG count = 0;
    if (MachineSwitchOn()) {
        service->FindPrograms(address.get(), listingPath.get(), flags, programPattern.get(),
                              &reserved, &count);
    } else {
        service->FindProgramsSingleNc(address.get(), listingPath.get(), flags, programPattern.get(),
                                      &reserved, &count);
    }
    return true;
}
