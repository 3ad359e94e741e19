// The answers of the drive's index in the words of the service: wildcard requests write the
// ListingFile as the panel's service does, with CR LF line ends.
#include "host/program_drive.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/field_sizes.h"
#include "host/com_values.h"
#include "host/panel.h"
#include "host/service_words.h"
#include "joblist/host_file_service.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

// What the library reads of one listed line whole: its read's room less the line feed.
constexpr size_t kListingLineLimit = kListingLineSize - 2;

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
    if (written && RenameReplacing(part, path))
        return true;
    reason = std::strerror(errno);
    unlink(part.c_str());
    unlink(path.c_str());
    return false;
}

}  // namespace

HRESULT ProgramDrive::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = SameIid(iid, kIidUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
}

std::optional<std::string> ProgramDrive::FolderOf(const DriveTree& tree,
                                                  const std::string& programDirectory) {
    platform::UniqueBstr address = platform::BstrFromAnsi(programDirectory.c_str());
    platform::UniqueBstr nc;
    if (!tree.nc.empty())
        nc = platform::BstrFromAnsi(tree.nc.c_str());
    if (!address || (!tree.nc.empty() && !nc))
        return std::nullopt;
    BuildProgramAddress(address, nc.get());
    if (!address)
        return std::nullopt;
    const DriveLocation* location = index_.Locate(FromWide(address.get()));
    if (location == nullptr)
        return std::nullopt;
    return location->folder;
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

    const DriveLocation* location = index_.Locate(addressText);
    bool refused = LeavesDrive(addressText, pattern);
    if (refused)
        messages_.Warn("refused " + addressText + " " + pattern + ": it would leave the drive");
    bool usable = location != nullptr && !refused && !pattern.empty();
    // The words of the question only for someone who reads them: a check asks once a line.
    std::string question;
    if (messages_.Tracing())
        FileQuestion(question, operation, addressText, pattern, flags);

    if (listing.empty()) {
        // An existence query: the library asks for a name, never a wildcard, in this form.
        long found = 0;
        if (usable && pattern.find('*') == std::string::npos)
            found = index_.CountExisting(location->folder, pattern);
        else if (usable)
            found =
                static_cast<long>(index_.MatchingPrograms(location->folder, pattern, false).size());
        if (count != nullptr)
            *count = static_cast<LONG>(found);
        if (messages_.Tracing())
            messages_.Trace(question + ": " + FileAnswer(found));
        return S_OK;
    }

    std::vector<ProgramFile> programs;
    if (usable)
        programs = index_.MatchingPrograms(location->folder, pattern, (flags & kListSizeTail) != 0);
    if (count != nullptr)
        *count = static_cast<LONG>(programs.size());
    std::string nativeListing = NativePath(listing);
    if (messages_.Tracing()) {
        messages_.Trace(question + ": " + FileAnswer(long(programs.size())) + ", listed into " +
                        (nativeListing.empty() ? listing : nativeListing));
    }
    if (nativeListing.empty()) {
        if (count != nullptr)
            *count = 0;
        messages_.Warn("cannot write the ListingFile " + listing + ": " +
                       NativePathProblem(listing));
        return E_FAIL;
    }
    std::string content;
    for (const ProgramFile& program : programs) {
        std::string line = location->programDirectory + "\\" + program.name;
        if ((flags & kListSizeTail) != 0)
            line += " - " + std::to_string(program.size);
        if (line.size() > kListingLineLimit) {
            messages_.Warn("left out of the listing, longer than " +
                           std::to_string(kListingLineLimit) + " characters: " + line);
            continue;
        }
        content += line + "\r\n";
    }
    std::string reason;
    if (!WriteListing(nativeListing, content, reason)) {
        if (count != nullptr)
            *count = 0;  // nothing was listed
        messages_.Warn("cannot write the ListingFile " + nativeListing + ": " + reason +
                       "; no listing is left, so the library lists nothing for " + pattern);
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace joblist_tool
