// The program drive's look-ups as they were before the folder index: every question asked of the
// file system at once (lstat of the exact spelling, a fresh listing for the other spellings),
// kept as the reference that the unit tests hold the index against. Natively only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/drive_index.h"

namespace reference {

bool LeavesDrive(const std::string& addressPath, const std::string& pattern);
std::optional<joblist_tool::DriveLocation> Locate(const std::string& root,
                                                  const std::string& address);
long CountExisting(const std::string& folder, const std::string& name);
std::vector<joblist_tool::ProgramFile> MatchingPrograms(const std::string& folder,
                                                        const std::string& pattern);

}  // namespace reference
