#include "support/messages.h"

#include <cstdio>

#include "support/ascii.h"

namespace joblist_tool {
namespace {

// One write a message where stderr has no buffer (a Windows console), not one a character as
// the formatted print of mingw's C library makes there.
void Say(const char* kind, const std::string& message) {
    std::fputs(("joblist: " + std::string(kind) + ": " + ControlsEscaped(message) + "\n").c_str(),
               stderr);
}

}  // namespace

void Messages::Trace(const std::string& message) const {
    if (trace_ && !muted_)
        Say("trace", message);
}

void Messages::Keep(bool error, const std::string& message) const {
    constexpr size_t kKeptMessages = 100;
    if (kept_.size() < kKeptMessages)
        kept_.push_back(ToolMessage{error, message});
    else
        ++leftOut_;
}

void Messages::Warn(const std::string& message) const {
    if (muted_)
        return;
    Keep(false, message);
    Say("warning", message);
}

void Messages::Error(const std::string& message) const {
    lastError_ = message;
    Keep(true, message);
    Say("error", message);
}

}  // namespace joblist_tool
