// The language server's stream on Windows: editors start it with pipes, which PeekNamedPipe
// looks into.
#include "lsp/channel.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace joblist_tool {

bool LspChannel::Open() {
    output_ = _dup(1);
    if (output_ < 0 || _dup2(2, 1) != 0)
        return false;
    _setmode(output_, _O_BINARY);
    return true;
}

size_t LspChannel::Read(char* buffer, size_t capacity) {
    int got = _read(0, buffer, static_cast<unsigned>(capacity));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

bool LspChannel::InputWaiting() const {
    HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    if (input == INVALID_HANDLE_VALUE)
        return false;
    // A file never keeps a read waiting; a pipe has what PeekNamedPipe counts. Anything else (a
    // console, a pipe that cannot be looked into, a broken one) counts as empty: the read that
    // comes when the server is idle then waits, or tells the end.
    if (GetFileType(input) == FILE_TYPE_DISK)
        return true;
    DWORD available = 0;
    return PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available > 0;
}

bool LspChannel::Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        int written =
            _write(output_, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace joblist_tool
