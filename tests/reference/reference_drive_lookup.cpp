// The plain look-ups of the program drive, unchanged but for the folder listing, which is made
// anew for each question so that every answer is the file system's of that moment.
#include "reference_drive_lookup.h"

#include <dirent.h>

#include <algorithm>
#include <unordered_map>

#include "support/ascii.h"
#include "support/file_kind.h"

namespace reference {

using joblist_tool::DriveLocation;
using joblist_tool::EntryKind;
using joblist_tool::EqualsIgnoreCase;
using joblist_tool::KindOf;
using joblist_tool::ProgramFile;
using joblist_tool::ToUpperAscii;

namespace {

// Turns an address into a folder below a root and answers what lies in such a folder, matching
// names in any letter case. Locate checks the prefix, refuses dot components through LeavesDrive,
// lets TreeFolder choose the tree from the first component and goes down the rest with
// FindSubfolder. CountExisting and MatchingPrograms take a folder path as given and do not check
// it against the root. No state is kept between calls.
constexpr const char* kAddressPrefix = "RX://domain/";
// Must stay the character count of kAddressPrefix without its terminator, since Locate cuts the
// address at this position.
constexpr size_t kAddressPrefixLength = 12;

using FolderIndex = std::unordered_map<std::string, std::vector<std::string>>;

// Leading, doubled and trailing separators leave no empty component: "/NET:A//SUB\" gives "NET:A"
// and "SUB".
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

bool IsRealDirectory(const std::string& path) {
    return KindOf(path) == EntryKind::kDirectory;
}

bool IsRegularFile(const std::string& path) {
    return KindOf(path) == EntryKind::kFile;
}

// Spellings that differ only in case share one key, so "Part.mpf" and "PART.MPF" both stand under
// "PART.MPF". A folder that cannot be opened gives an empty index, just like a folder without
// entries.
FolderIndex IndexOf(const std::string& folder) {
    FolderIndex index;
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            if (!IsDotComponent(entry->d_name))
                index[ToUpperAscii(entry->d_name)].push_back(entry->d_name);
        }
        closedir(directory);
    }
    return index;
}

// The exact spelling wins. Without that first look, listing order would decide between "Sub" and
// "SUB" when both exist.
std::optional<std::string> FindSubfolder(const std::string& folder, const std::string& name) {
    if (IsRealDirectory(folder + "/" + name))
        return name;
    FolderIndex index = IndexOf(folder);
    auto candidates = index.find(ToUpperAscii(name));
    if (candidates == index.end())
        return std::nullopt;
    for (const std::string& candidate : candidates->second) {
        if (IsRealDirectory(folder + "/" + candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> TreeFolder(const std::string& root, const std::string& marker) {
    if (EqualsIgnoreCase(marker, "HD-NC")) {
        std::optional<std::string> local = FindSubfolder(root, "HD-NC");
        return local ? std::optional<std::string>(root + "/" + *local) : std::nullopt;
    }
    // At least one character must follow "NET:". For "net:nc1" the folder NET is looked up below
    // the root, then "nc1" below that, each in any case.
    if (marker.size() <= 4 || !EqualsIgnoreCase(marker.substr(0, 4), "NET:"))
        return std::nullopt;
    std::optional<std::string> net = FindSubfolder(root, "NET");
    if (!net)
        return std::nullopt;
    std::optional<std::string> nc = FindSubfolder(root + "/" + *net, marker.substr(4));
    return nc ? std::optional<std::string>(root + "/" + *net + "/" + *nc) : std::nullopt;
}

}  // namespace

bool LeavesDrive(const std::string& addressPath, const std::string& pattern) {
    if (pattern.find_first_of("/\\") != std::string::npos || IsDotComponent(pattern))
        return true;
    for (std::string component : SplitComponents(addressPath)) {
        // The marker is taken off before the dot test, otherwise "NET:.." would pass and
        // TreeFolder would look up ".." below NET.
        if (component.size() > 4 && EqualsIgnoreCase(component.substr(0, 4), "NET:"))
            component = component.substr(4);
        if (IsDotComponent(component))
            return true;
    }
    return false;
}

std::optional<DriveLocation> Locate(const std::string& root, const std::string& address) {
    if (address.size() < kAddressPrefixLength ||
        !EqualsIgnoreCase(address.substr(0, kAddressPrefixLength), kAddressPrefix)) {
        return std::nullopt;
    }
    std::string addressPath = address.substr(kAddressPrefixLength);
    std::vector<std::string> components = SplitComponents(addressPath);
    // The empty pattern passes the pattern test, so only the path is judged here.
    if (components.empty() || LeavesDrive(addressPath, ""))
        return std::nullopt;
    std::optional<std::string> tree = TreeFolder(root, components.front());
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

long CountExisting(const std::string& folder, const std::string& name) {
    // An exact match counts as 1 even if other spellings exist, so a result above 1 means several
    // spellings and none of them the one asked for.
    if (IsRegularFile(folder + "/" + name))
        return 1;
    FolderIndex index = IndexOf(folder);
    auto candidates = index.find(ToUpperAscii(name));
    if (candidates == index.end())
        return 0;
    long count = 0;
    for (const std::string& candidate : candidates->second)
        count += IsRegularFile(folder + "/" + candidate) ? 1 : 0;
    return count;
}

std::vector<ProgramFile> MatchingPrograms(const std::string& folder, const std::string& pattern) {
    std::vector<ProgramFile> programs;
    std::string path = folder + "/";
    size_t folderLength = path.size();
    for (const auto& [folded, names] : IndexOf(folder)) {
        if (!joblist_tool::MatchesPattern(pattern.c_str(), folded.c_str()))
            continue;
        for (const std::string& name : names) {
            path.resize(folderLength);
            path += name;
            long long size = 0;
            if (KindOf(path, &size) == EntryKind::kFile)
                programs.push_back(ProgramFile{name, size});
        }
    }
    // The index is an unordered map, so without sorting the order of the result would be
    // arbitrary.
    std::sort(programs.begin(), programs.end(), [](const ProgramFile& a, const ProgramFile& b) {
        return ToUpperAscii(a.name) < ToUpperAscii(b.name);
    });
    return programs;
}

}  // namespace reference
