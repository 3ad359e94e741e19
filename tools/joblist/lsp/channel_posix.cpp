// The language server's stream on POSIX: poll tells whether input waits.
#include "lsp/channel.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace joblist_tool {

bool LspChannel::Open() {
    // The copy must be made before dup2 replaces descriptor 1, or the messages would go to stderr
    // too.
    output_ = dup(STDOUT_FILENO);
    return output_ >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

size_t LspChannel::Read(char* buffer, size_t capacity) {
    for (;;) {
        ssize_t got = read(STDIN_FILENO, buffer, capacity);
        if (got >= 0)
            return static_cast<size_t>(got);
        // A signal only restarts the read; other errors count as the end of the input.
        if (errno != EINTR)
            return 0;
    }
}

bool LspChannel::InputWaiting() const {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Timeout 0 makes poll return at once. A closed input counts as waiting too, since Read then
    // returns 0 without blocking.
    return poll(&input, 1, 0) > 0;
}

bool LspChannel::Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop continues after those already
        // written.
        ssize_t written = write(output_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace joblist_tool
