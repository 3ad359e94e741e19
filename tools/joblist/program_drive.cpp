// Addresses become folders below the drive root, matched without regard to case; wildcard
// requests write the ListingFile as the panel's service does, with CR LF line ends.
#include "program_drive.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ascii.h"
#include "com_text.h"
#include "common/field_sizes.h"
#include "file_kind.h"
#include "joblist/host_file_service.h"
#include "panel.h"

namespace joblist_tool {
namespace {

constexpr size_t kAddressPrefixLength = sizeof kProgramAddressPrefix - 1;
constexpr size_t kNcMarkerLength = sizeof kNamedNcMarker - 1;
// The drive's folders: the local drive's is named as its marker, and the NC of "NET:<nc>" lies in
// NET/<nc>, the marker without its colon.
constexpr const char* kLocalDriveFolder = kLocalDriveMarker;
const std::string kNcFolder(kNamedNcMarker, kNcMarkerLength - 1);
// What the library reads of one listed line whole: its read's room less the line feed.
constexpr size_t kListingLineLimit = kListingLineSize - 2;

constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool SameIid(const IID& a, const IID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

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
        if (component.size() > kNcMarkerLength &&
            EqualsIgnoreCase(component.substr(0, kNcMarkerLength), kNamedNcMarker))
            component = component.substr(kNcMarkerLength);
        if (IsDotComponent(component))
            return true;
    }
    return false;
}

// Symbolic links are passed over so that no address can lead out of the drive.
bool IsRealDirectory(const std::string& path) {
    return KindOf(path) == EntryKind::kDirectory;
}

// Upper-case key of a name, one pass.
std::string FoldedName(const char* name) {
    std::string folded(name);
    for (char& c : folded)
        c = UpperAscii(c);
    return folded;
}

bool IsRegularFile(const std::string& path) {
    return KindOf(path) == EntryKind::kFile;
}

// The library reads whatever file it finds at the listing path and ignores the answer, so the
// listing is written beside its place and renamed there: a failed write leaves no listing at
// all, neither a partial one nor the one of an earlier request.
bool WriteListing(const std::string& path, const std::string& content, std::string& reason) {
    std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    bool written = file != nullptr;
    if (written) {
        written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
        written = std::fflush(file) == 0 && written;
        written = std::fclose(file) == 0 && written;
    }
    if (written && ReplaceFile(part, path))
        return true;
    reason = std::strerror(errno);
    unlink(part.c_str());
    unlink(path.c_str());
    return false;
}

std::string Hex(LONG value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
}

}  // namespace

bool MatchesPattern(const char* pattern, const char* name) {
    const char* starAt = nullptr;
    const char* resumeAt = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starAt = pattern++;
            resumeAt = name;
            continue;
        }
        if (*pattern != '\0' && UpperAscii(*pattern) == UpperAscii(*name)) {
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

HRESULT ProgramDrive::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = SameIid(iid, kIidUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
}

// The folder of the local drive ("HD-NC") or of one NC ("NET:<nc>"), the drive's own names
// matched without regard to case like every other folder.
const ProgramDrive::FolderIndex& ProgramDrive::IndexOf(const std::string& folder) const {
    auto known = indexes_.find(folder);
    if (known != indexes_.end())
        return known->second;
    FolderIndex& index = indexes_[folder];
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            if (!IsDotComponent(entry->d_name))
                index[FoldedName(entry->d_name)].push_back(entry->d_name);
        }
        closedir(directory);
    }
    return index;
}

// The entry of the folder whose name equals `name` without regard to case, an exact match first.
std::optional<std::string> ProgramDrive::FindSubfolder(const std::string& folder,
                                                       const std::string& name) const {
#ifndef _WIN32
    // Windows finds any spelling of the name, and listings use the names on disk.
    if (IsRealDirectory(folder + "/" + name))
        return name;
#endif
    auto candidates = IndexOf(folder).find(ToUpperAscii(name));
    if (candidates == IndexOf(folder).end())
        return std::nullopt;
    for (const std::string& candidate : candidates->second) {
        if (IsRealDirectory(folder + "/" + candidate))
            return candidate;
    }
    return std::nullopt;
}

// The files named `name` without regard to case: the exact spelling is asked first, as the
// panel's drive holds no two names that differ in case only; the folder's index otherwise.
// One pass over the folder's names: every regular file whose name matches, with its size. Only
// the matches cost a stat and a string.
std::vector<ProgramFile> ProgramDrive::MatchingPrograms(const std::string& folder,
                                                        const std::string& pattern) const {
    std::vector<ProgramFile> programs;
    std::string path = folder + "/";
    size_t folderLength = path.size();
    for (const auto& [folded, names] : IndexOf(folder)) {
        if (!MatchesPattern(pattern.c_str(), folded.c_str()))
            continue;
        for (const std::string& name : names) {
            path.resize(folderLength);
            path += name;
            long long size = 0;
            if (KindOf(path, &size) == EntryKind::kFile)
                programs.push_back(ProgramFile{name, size});
        }
    }
    std::sort(programs.begin(), programs.end(), [](const ProgramFile& a, const ProgramFile& b) {
        return ToUpperAscii(a.name) < ToUpperAscii(b.name);
    });
    return programs;
}

long ProgramDrive::CountExisting(const std::string& folder, const std::string& name) const {
    if (IsRegularFile(folder + "/" + name))
        return 1;
    const FolderIndex& index = IndexOf(folder);
    auto candidates = index.find(ToUpperAscii(name));
    if (candidates == index.end())
        return 0;
    long count = 0;
    for (const std::string& candidate : candidates->second)
        count += IsRegularFile(folder + "/" + candidate) ? 1 : 0;
    return count;
}

std::optional<std::string> ProgramDrive::TreeFolder(const std::string& marker) const {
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

std::vector<DriveTree> ProgramDrive::Trees() const {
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
    for (const auto& [folded, names] : IndexOf(netFolder)) {
        for (const std::string& name : names) {
            if (IsRealDirectory(netFolder + "/" + name))
                ncs.push_back(name);
        }
    }
    std::sort(ncs.begin(), ncs.end(), [](const std::string& a, const std::string& b) {
        std::string upperA = ToUpperAscii(a), upperB = ToUpperAscii(b);
        return upperA != upperB ? upperA < upperB : a < b;
    });
    for (const std::string& nc : ncs)
        trees.push_back(DriveTree{nc, *net + "/" + nc, netFolder + "/" + nc});
    return trees;
}

std::optional<std::string> ProgramDrive::FolderOf(const DriveTree& tree,
                                                  const std::string& programDirectory) const {
    platform::UniqueBstr address = platform::BstrFromAnsi(programDirectory.c_str());
    platform::UniqueBstr nc;
    if (!tree.nc.empty())
        nc = platform::BstrFromAnsi(tree.nc.c_str());
    if (!address || (!tree.nc.empty() && !nc))
        return std::nullopt;
    BuildProgramAddress(address, nc.get());
    if (!address)
        return std::nullopt;
    std::optional<DriveLocation> location = Locate(FromWide(address.get()));
    if (!location)
        return std::nullopt;
    return location->folder;
}

std::optional<DriveLocation> ProgramDrive::Locate(const std::string& address) const {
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
    bool usable = location && !refused && !pattern.empty();
    std::string question =
        std::string(operation) + " " + addressText + " " + pattern + " flags " + Hex(flags);
    std::string traced = question + ": ";

    if (listing.empty()) {
        // An existence query: the library asks for a name, never a wildcard, in this form.
        long found = 0;
        if (usable && pattern.find('*') == std::string::npos)
            found = CountExisting(location->folder, pattern);
        else if (usable)
            found = static_cast<long>(MatchingPrograms(location->folder, pattern).size());
        if (count != nullptr)
            *count = static_cast<LONG>(found);
        diagnostics_.Trace(traced + std::to_string(found) + " found");
        if (events_ != nullptr)
            events_->Asked("file", question, std::to_string(found) + " found");
        return S_OK;
    }

    std::vector<ProgramFile> programs;
    if (usable)
        programs = MatchingPrograms(location->folder, pattern);
    if (count != nullptr)
        *count = static_cast<LONG>(programs.size());
    std::string nativeListing = NativePath(listing);
    diagnostics_.Trace(traced + std::to_string(programs.size()) + " found, listed into " +
                       (nativeListing.empty() ? listing : nativeListing));
    if (events_ != nullptr)
        events_->Asked("file", question, std::to_string(programs.size()) + " found");
    if (nativeListing.empty()) {
        if (count != nullptr)
            *count = 0;
        diagnostics_.Warn("cannot write the ListingFile " + listing + ": " +
                          NativePathProblem(listing));
        return E_FAIL;
    }
    std::string content;
    for (const ProgramFile& program : programs) {
        std::string line = location->programDirectory + "\\" + program.name;
        if ((flags & kListSizeTail) != 0)
            line += " - " + std::to_string(program.size);
        if (line.size() > kListingLineLimit) {
            diagnostics_.Warn("left out of the listing, longer than " +
                              std::to_string(kListingLineLimit) + " characters: " + line);
            continue;
        }
        content += line + "\r\n";
    }
    std::string reason;
    if (!WriteListing(nativeListing, content, reason)) {
        if (count != nullptr)
            *count = 0;  // nothing was listed
        diagnostics_.Warn("cannot write the ListingFile " + nativeListing + ": " + reason +
                          "; no listing is left, so the library lists nothing for " + pattern);
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace joblist_tool
