// What the services were asked and what they answered, in the words of --trace and of a line's
// record: the service traces its calls in them, and the recording layer that wraps it
// (recording_services.h) tells the same words to the run being recorded.
#pragma once

#include <optional>
#include <string>

#include "joblist.h"

namespace joblist_tool {

// "FindProgramsSingleNc RX://domain/NET:NC1/MPF.DIR PART1.MPF flags 0x0", "1 found", written
// into `out` (whose room a caller keeps from one question to the next): the address and the
// pattern as the service converted them, or as the library passed them.
void FileQuestion(std::string& out, const char* operation, const std::string& address,
                  const std::string& pattern, LONG flags);
void FileQuestion(std::string& out, const char* operation, const OLECHAR* address,
                  const OLECHAR* pattern, LONG flags);
std::string FileAnswer(long found);

// The display name that binds an NC's variable service: "@RXVar.Var2", "@RXVar.Var2:NC1".
std::string NcMoniker(const std::string& nc);
// "ReadVariables NC1 /NCK/Configuration/maxnumChannels", "2, quality 192" or "not given,
// quality 0"; `nc` is the NC's section in the NC variables file.
std::string NcReadQuestion(const std::string& nc, const std::string& path);
std::string NcReadAnswer(std::optional<long> value);
// "bind of @RXVar.Var2:NC3", "refused: no NC variables for it".
std::string NcBindQuestion(const std::string& nc);
constexpr const char* kNcBindRefused = "refused: no NC variables for it";

// The quality of a value read, and of one the service does not have.
constexpr SHORT kGoodQuality = 192;
constexpr SHORT kBadQuality = 0;

}  // namespace joblist_tool
