// The language server's stream on Windows. Input is read by a thread of its own into a bounded
// buffer, so that the server can tell between the lines of a check whether a message waits, on
// any stdin: PeekNamedPipe answers for a Windows pipe only, not for a console, nor for the pipe
// of a host that Wine runs under. It is a Win32 thread (CreateThread: the mingw build has no
// std::thread) that only moves bytes: the library and its COM services stay on the server's
// thread.
#include "lsp/channel.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace joblist_tool {
namespace {

// The bytes read ahead at most: a burst of changes waits in the pipe, not in memory.
constexpr size_t kReadAhead = size_t(4) << 20;

// What the reader thread hands over. It lives as long as the process: the thread may still wait
// in ReadFile when the server ends, and the process's end ends it.
struct InputBuffer {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;  // bytes came, the end came, or bytes were taken
    std::string bytes;
    size_t start = 0;  // the first byte not yet taken
    bool ended = false;
    HANDLE input = INVALID_HANDLE_VALUE;

    size_t Held() const { return bytes.size() - start; }
};

InputBuffer& Input() {
    static InputBuffer* buffer = [] {
        auto* made = new InputBuffer;
        InitializeCriticalSection(&made->lock);
        InitializeConditionVariable(&made->changed);
        return made;
    }();
    return *buffer;
}

DWORD WINAPI ReadInput(void*) {
    InputBuffer& buffer = Input();
    char block[65536];
    for (;;) {
        DWORD got = 0;
        bool read = ReadFile(buffer.input, block, sizeof block, &got, nullptr) && got > 0;
        EnterCriticalSection(&buffer.lock);
        if (!read) {
            buffer.ended = true;
            WakeAllConditionVariable(&buffer.changed);
            LeaveCriticalSection(&buffer.lock);
            return 0;
        }
        if (buffer.start > 0 && buffer.start * 2 >= buffer.bytes.size()) {
            buffer.bytes.erase(0, buffer.start);
            buffer.start = 0;
        }
        buffer.bytes.append(block, got);
        WakeAllConditionVariable(&buffer.changed);
        while (buffer.Held() >= kReadAhead)
            SleepConditionVariableCS(&buffer.changed, &buffer.lock, INFINITE);
        LeaveCriticalSection(&buffer.lock);
    }
}

}  // namespace

bool LspChannel::Open() {
    output_ = _dup(1);
    if (output_ < 0 || _dup2(2, 1) != 0)
        return false;
    _setmode(output_, _O_BINARY);
    InputBuffer& buffer = Input();
    buffer.input = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    HANDLE thread = CreateThread(nullptr, 0, &ReadInput, nullptr, 0, nullptr);
    if (thread == nullptr)
        return false;
    CloseHandle(thread);
    return true;
}

size_t LspChannel::Read(char* destination, size_t capacity) {
    InputBuffer& buffer = Input();
    EnterCriticalSection(&buffer.lock);
    while (buffer.Held() == 0 && !buffer.ended)
        SleepConditionVariableCS(&buffer.changed, &buffer.lock, INFINITE);
    size_t taken = std::min(capacity, buffer.Held());
    std::memcpy(destination, buffer.bytes.data() + buffer.start, taken);
    buffer.start += taken;
    WakeAllConditionVariable(&buffer.changed);
    LeaveCriticalSection(&buffer.lock);
    return taken;
}

bool LspChannel::InputWaiting() const {
    InputBuffer& buffer = Input();
    EnterCriticalSection(&buffer.lock);
    bool waiting = buffer.Held() > 0 || buffer.ended;
    LeaveCriticalSection(&buffer.lock);
    return waiting;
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
