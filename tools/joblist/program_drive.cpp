// Addresses become folders below the drive root, matched without regard to case; wildcard
// requests write the ListingFile as the panel's service does, with CR LF line ends.
#include "program_drive.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "com_text.h"
#include "ini_file.h"

namespace joblist_tool {
namespace {

constexpr const char* kAddressPrefix = "RX://domain/";
constexpr size_t kAddressPrefixLength = 12;
constexpr size_t kListingLineLimit = 498;  // what the library reads of one listed line

constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool SameIid(const IID& a, const IID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct ProgramFile {
    std::string name;
    long long size;
};

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> components;
    std::string current;
    for (char c : path) {
        if (c != '/' && c != '\\') {
            current.push_back(c);
            continue;
        }
        if (!current.empty())
            components.push_back(current);
        current.clear();
    }
    if (!current.empty())
        components.push_back(current);
    return components;
}

bool IsDotComponent(const std::string& component) {
    return component == "." || component == "..";
}

// "." and ".." in a folder name, also as the NC name of NET:<nc>, and separators in a pattern
// would reach outside the folder that the address names.
bool LeavesDrive(const std::string& addressPath, const std::string& pattern) {
    if (pattern.find_first_of("/\\") != std::string::npos || IsDotComponent(pattern))
        return true;
    for (std::string component : SplitComponents(addressPath)) {
        if (component.size() > 4 && EqualsIgnoreCase(component.substr(0, 4), "NET:"))
            component = component.substr(4);
        if (IsDotComponent(component))
            return true;
    }
    return false;
}

// Symbolic links are passed over so that no address can lead out of the drive.
bool IsRealDirectory(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entry of the folder whose name equals `name` without regard to case, an exact match first.
std::optional<std::string> FindSubfolder(const std::string& folder, const std::string& name) {
    if (IsRealDirectory(folder + "/" + name))
        return name;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(directory)) {
        std::string candidate = entry->d_name;
        if (!IsDotComponent(candidate) && EqualsIgnoreCase(candidate, name) &&
            IsRealDirectory(folder + "/" + candidate)) {
            found = candidate;
            break;
        }
    }
    closedir(directory);
    return found;
}

std::vector<ProgramFile> MatchingPrograms(const std::string& folder, const std::string& pattern) {
    std::vector<ProgramFile> programs;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return programs;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        struct stat info;
        if (!MatchesPattern(pattern, name) || lstat((folder + "/" + name).c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        programs.push_back(ProgramFile{name, static_cast<long long>(info.st_size)});
    }
    closedir(directory);
    std::sort(programs.begin(), programs.end(), [](const ProgramFile& a, const ProgramFile& b) {
        return ToUpperAscii(a.name) < ToUpperAscii(b.name);
    });
    return programs;
}

std::string NativePath(std::string windowsPath) {
    std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
    return windowsPath;
}

std::string Hex(LONG value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
    size_t p = 0, n = 0;
    size_t starAt = std::string::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
            continue;
        }
        if (p < pattern.size() && EqualsIgnoreCase(pattern.substr(p, 1), name.substr(n, 1))) {
            ++p;
            ++n;
            continue;
        }
        if (starAt == std::string::npos)
            return false;
        p = starAt + 1;
        n = ++resumeAt;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

HRESULT ProgramDrive::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = SameIid(iid, kIidUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
}

// The folder of the local drive ("HD-NC") or of one NC ("NET:<nc>"), the drive's own names
// matched without regard to case like every other folder.
std::optional<std::string> ProgramDrive::TreeFolder(const std::string& marker) const {
    if (EqualsIgnoreCase(marker, "HD-NC")) {
        std::optional<std::string> local = FindSubfolder(root_, "HD-NC");
        return local ? std::optional<std::string>(root_ + "/" + *local) : std::nullopt;
    }
    if (marker.size() <= 4 || !EqualsIgnoreCase(marker.substr(0, 4), "NET:"))
        return std::nullopt;
    std::optional<std::string> net = FindSubfolder(root_, "NET");
    if (!net)
        return std::nullopt;
    std::optional<std::string> nc = FindSubfolder(root_ + "/" + *net, marker.substr(4));
    return nc ? std::optional<std::string>(root_ + "/" + *net + "/" + *nc) : std::nullopt;
}

std::optional<DriveLocation> ProgramDrive::Locate(const std::string& address) const {
    if (address.size() < kAddressPrefixLength ||
        !EqualsIgnoreCase(address.substr(0, kAddressPrefixLength), kAddressPrefix)) {
        return std::nullopt;
    }
    std::string addressPath = address.substr(kAddressPrefixLength);
    std::vector<std::string> components = SplitComponents(addressPath);
    if (components.empty() || LeavesDrive(addressPath, ""))
        return std::nullopt;
    std::optional<std::string> tree = TreeFolder(components.front());
    if (!tree)
        return std::nullopt;
    DriveLocation location{*tree, ""};
    for (size_t i = 1; i < components.size(); ++i) {
        std::optional<std::string> folder = FindSubfolder(location.folder, components[i]);
        if (!folder)
            return std::nullopt;
        location.folder += "/" + *folder;
        location.programDirectory += "\\" + *folder;
    }
    if (!IsRealDirectory(location.folder))
        return std::nullopt;
    return location;
}

HRESULT ProgramDrive::FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                   LONG* reserved, LONG* count) {
    return Find("FindPrograms", address, listingPath, flags, name, reserved, count);
}

HRESULT ProgramDrive::FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) {
    return Find("FindProgramsSingleNc", address, listingPath, flags, name, reserved, count);
}

HRESULT ProgramDrive::Find(const char* operation, BSTR address, BSTR listingPath, LONG flags,
                           BSTR name, LONG* reserved, LONG* count) {
    std::string addressText = FromWide(address);
    std::string pattern = FromWide(name);
    std::string listing = FromWide(listingPath);
    if (reserved != nullptr)
        *reserved = 0;

    std::optional<DriveLocation> location = Locate(addressText);
    bool refused = LeavesDrive(addressText, pattern);
    if (refused)
        diagnostics_.Warn("refused " + addressText + " " + pattern + ": it would leave the drive");
    std::vector<ProgramFile> programs;
    if (location && !refused && !pattern.empty())
        programs = MatchingPrograms(location->folder, pattern);
    if (count != nullptr)
        *count = static_cast<LONG>(programs.size());

    std::string traced = std::string(operation) + " " + addressText + " " + pattern + " flags " +
                         Hex(flags) + ": " + std::to_string(programs.size()) + " found";
    if (listing.empty()) {
        diagnostics_.Trace(traced);
        return S_OK;
    }
    diagnostics_.Trace(traced + ", listed into " + NativePath(listing));
    std::ofstream file(NativePath(listing), std::ios::binary | std::ios::trunc);
    if (!file) {
        diagnostics_.Warn("cannot write the ListingFile " + NativePath(listing));
        return E_FAIL;
    }
    for (const ProgramFile& program : programs) {
        std::string line = location->programDirectory + "\\" + program.name;
        if ((flags & kListSizeTail) != 0)
            line += " - " + std::to_string(program.size);
        if (line.size() > kListingLineLimit) {
            diagnostics_.Warn("left out of the listing, longer than 498 characters: " + line);
            continue;
        }
        file << line << "\r\n";
    }
    return S_OK;
}

}  // namespace joblist_tool
