// Addresses become folders below the drive root, matched without regard to case. What the index
// answers is what the file system answers for the same names: a symbolic link (on Windows any
// reparse point) is neither a file nor a folder, so that no address can lead out of the drive.
#include "host/drive_index.h"

#include <algorithm>
#include <ctime>
#include <string_view>

#include "common/text.h"
#include "joblist/host_file_service.h"
#include "support/ascii.h"

namespace joblist_tool {
namespace {

constexpr size_t kAddressPrefixLength = sizeof kProgramAddressPrefix - 1;
constexpr size_t kNcMarkerLength = sizeof kNamedNcMarker - 1;
// The drive's folders: the local drive's is named as its marker, and the NC of "NET:<nc>" lies in
// NET/<nc>, the marker without its colon.
constexpr const char* kLocalDriveFolder = kLocalDriveMarker;
const std::string kNcFolder(kNamedNcMarker, kNcMarkerLength - 1);
// Places kept for a round at most; a job list of ever new directories must not grow the memory.
constexpr size_t kKeptLocations = 4096;
// A folder changed this shortly before it was listed may change again within the same tick of
// its modification time (whole seconds on some file systems): it is listed anew next round.
constexpr long long kRecentSeconds = 2;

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

}  // namespace

// The components are looked at where they stand: the file service asks this on every request.
bool LeavesDrive(const std::string& addressPath, const std::string& pattern) {
    if (pattern.find_first_of("/\\") != std::string::npos || IsDotComponent(pattern))
        return true;
    const char* text = addressPath.data();
    size_t size = addressPath.size();
    for (size_t start = 0; start < size;) {
        size_t end = start;
        while (end < size && text[end] != '/' && text[end] != '\\')
            ++end;
        std::string_view component(text + start, end - start);
        if (component.size() > kNcMarkerLength &&
            text::PrefixEqualsIgnoreCase(component.data(), kNamedNcMarker, kNcMarkerLength)) {
            component.remove_prefix(kNcMarkerLength);
        }
        if (component == "." || component == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool MatchesPattern(const char* pattern, const char* name) {
    const char* starAt = nullptr;
    const char* resumeAt = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starAt = pattern++;
            resumeAt = name;
            continue;
        }
        if (*pattern != '\0' && text::ToUpperAscii(*pattern) == text::ToUpperAscii(*name)) {
            ++pattern;
            ++name;
            continue;
        }
        if (starAt == nullptr)
            return false;
        pattern = starAt + 1;
        name = ++resumeAt;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

void DriveIndex::NewRound() {
    ++round_;
    locations_.clear();
}

// The mark is taken before the listing, so a change while it is read shows next round.
void DriveIndex::List(const std::string& path, Folder& folder) {
    folder.markKnown = ChangeMarkOf(path, folder.mark);
    folder.recent = !folder.markKnown || folder.mark.modifiedSeconds + kRecentSeconds >=
                                             static_cast<long long>(std::time(nullptr));
    folder.names.clear();
    std::vector<FolderEntry> entries;
    folder.listed = ListFolder(path, entries);
    for (FolderEntry& entry : entries) {
        std::string folded = ToUpperAscii(entry.name);
        folder.names[folded].push_back(Entry{std::move(entry.name), entry.kind});
    }
    folder.round = round_;
}

DriveIndex::Folder& DriveIndex::FolderAt(const std::string& path) {
    auto known = folders_.find(path);
    if (known == folders_.end()) {
        Folder& folder = folders_[path];
        List(path, folder);
        return folder;
    }
    Folder& folder = known->second;
    if (folder.round == round_)
        return folder;
    ChangeMark now;
    bool unchanged =
        folder.listed && !folder.recent && ChangeMarkOf(path, now) && now == folder.mark;
    if (unchanged)
        folder.round = round_;
    else
        List(path, folder);
    return folder;
}

// The entry of the folder whose name equals `name` without regard to case, an exact match first.
std::optional<std::string> DriveIndex::FindSubfolder(const std::string& folder,
                                                     const std::string& name) {
    Folder& listing = FolderAt(folder);
#ifndef _WIN32
    // Windows finds any spelling of the name, and listings use the names on disk.
    if (!listing.listed) {
        if (KindOf(folder + "/" + name) == EntryKind::kDirectory)
            return name;
        return std::nullopt;
    }
#endif
    auto candidates = listing.names.find(ToUpperAscii(name));
    if (candidates == listing.names.end())
        return std::nullopt;
#ifndef _WIN32
    for (const Entry& candidate : candidates->second) {
        if (candidate.name == name && candidate.kind == EntryKind::kDirectory)
            return name;
    }
#endif
    for (const Entry& candidate : candidates->second) {
        if (candidate.kind == EntryKind::kDirectory)
            return candidate.name;
    }
    return std::nullopt;
}

// The exact spelling first, as the panel's drive holds no two names that differ in case only.
long DriveIndex::CountExisting(const std::string& folder, const std::string& name) {
    Folder& listing = FolderAt(folder);
    long count = 0;
    auto candidates = listing.names.find(ToUpperAscii(name));
    if (candidates != listing.names.end()) {
        for (const Entry& candidate : candidates->second) {
            if (candidate.kind != EntryKind::kFile)
                continue;
            if (candidate.name == name)
                return 1;
            ++count;
        }
    }
#ifdef _WIN32
    // The system's own look-up also takes names the listing spells otherwise (letters beyond
    // A-Z in another case, trailing dots and blanks, short names): asked only when the listing
    // holds no file of that name.
    if (count == 0 && KindOf(folder + "/" + name) == EntryKind::kFile)
        return 1;
#else
    if (!listing.listed && KindOf(folder + "/" + name) == EntryKind::kFile)
        return 1;
#endif
    return count;
}

// One pass over the folder's names; the sort takes the upper-case forms the index is keyed by.
std::vector<ProgramFile> DriveIndex::MatchingPrograms(const std::string& folder,
                                                      const std::string& pattern, bool sizes) {
    struct Match {
        const std::string* folded;
        ProgramFile program;
    };
    std::vector<Match> matches;
    std::string path = folder + "/";
    size_t folderLength = path.size();
    for (auto& [folded, names] : FolderAt(folder).names) {
        if (!MatchesPattern(pattern.c_str(), folded.c_str()))
            continue;
        for (Entry& entry : names) {
            if (entry.kind != EntryKind::kFile)
                continue;
            if (sizes && entry.sizedInRound != round_) {
                path.resize(folderLength);
                path += entry.name;
                // A file gone since the listing is left out, as the folder holds it no more.
                if (KindOf(path, &entry.size) != EntryKind::kFile)
                    continue;
                entry.sizedInRound = round_;
            }
            matches.push_back(Match{&folded, ProgramFile{entry.name, sizes ? entry.size : 0}});
        }
    }
    std::sort(matches.begin(), matches.end(),
              [](const Match& a, const Match& b) { return *a.folded < *b.folded; });
    std::vector<ProgramFile> programs;
    programs.reserve(matches.size());
    for (Match& match : matches)
        programs.push_back(std::move(match.program));
    return programs;
}

std::optional<std::string> DriveIndex::TreeFolder(const std::string& marker) {
    if (EqualsIgnoreCase(marker, kLocalDriveMarker)) {
        std::optional<std::string> local = FindSubfolder(root_, kLocalDriveFolder);
        return local ? std::optional<std::string>(root_ + "/" + *local) : std::nullopt;
    }
    if (marker.size() <= kNcMarkerLength ||
        !EqualsIgnoreCase(marker.substr(0, kNcMarkerLength), kNamedNcMarker))
        return std::nullopt;
    std::optional<std::string> net = FindSubfolder(root_, kNcFolder);
    if (!net)
        return std::nullopt;
    std::optional<std::string> nc =
        FindSubfolder(root_ + "/" + *net, marker.substr(kNcMarkerLength));
    return nc ? std::optional<std::string>(root_ + "/" + *net + "/" + *nc) : std::nullopt;
}

std::vector<DriveTree> DriveIndex::Trees() {
    std::vector<DriveTree> trees;
    if (root_.empty())
        return trees;
    if (std::optional<std::string> local = FindSubfolder(root_, kLocalDriveFolder))
        trees.push_back(DriveTree{"", *local, root_ + "/" + *local});
    std::optional<std::string> net = FindSubfolder(root_, kNcFolder);
    if (!net)
        return trees;
    std::string netFolder = root_ + "/" + *net;
    std::vector<std::string> ncs;
    for (const auto& [folded, entries] : FolderAt(netFolder).names) {
        for (const Entry& entry : entries) {
            if (entry.kind == EntryKind::kDirectory)
                ncs.push_back(entry.name);
        }
    }
    std::sort(ncs.begin(), ncs.end(), NameOrder);
    for (const std::string& nc : ncs)
        trees.push_back(DriveTree{nc, *net + "/" + nc, netFolder + "/" + nc});
    return trees;
}

// Every folder on the way is an entry of kind folder in its parent's listing, so the place is a
// real folder of the drive; the answer is kept for the round.
const DriveLocation* DriveIndex::Locate(const std::string& address) {
    auto known = locations_.find(address);
    if (known != locations_.end())
        return known->second ? &*known->second : nullptr;
    if (locations_.size() >= kKeptLocations)
        locations_.clear();
    std::optional<DriveLocation>& located = locations_[address];
    located = Place(address);
    return located ? &*located : nullptr;
}

std::optional<DriveLocation> DriveIndex::Place(const std::string& address) {
    if (address.size() < kAddressPrefixLength ||
        !EqualsIgnoreCase(address.substr(0, kAddressPrefixLength), kProgramAddressPrefix)) {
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
    return location;
}

}  // namespace joblist_tool
