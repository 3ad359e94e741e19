/*
 * Tells whether a stream leads to a terminal, how wide that terminal is, and switches on escape
 * sequences where the system needs it. On Windows all three rest on finding the stream's console
 * handle; elsewhere isatty and an ioctl answer. A width of 0 means no terminal or an unknown
 * width.
 */
#include "support/terminal.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace joblist_tool {
namespace {

#ifdef _WIN32
HANDLE ConsoleOf(std::FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, so a file or pipe gives null.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}
#endif

}  // namespace

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return ConsoleOf(stream) != nullptr;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

size_t TerminalWidth(std::FILE* stream) {
    if (!IsTerminal(stream))
        return 0;
    const char* columns = std::getenv("COLUMNS");
    if (columns != nullptr && *columns != '\0') {
        char* end = nullptr;
        unsigned long value = std::strtoul(columns, &end, 10);
        // The whole text must be a number: "80x" is passed over and the system asked. The upper
        // bound also rejects "-5", which strtoul wraps to a huge value.
        if (*end == '\0' && value > 0 && value < 100000)
            return size_t(value);
    }
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    HANDLE console = ConsoleOf(stream);
    // Both columns are inclusive, so 0 to 119 makes 120.
    if (console != nullptr && GetConsoleScreenBufferInfo(console, &info))
        return size_t(info.srWindow.Right - info.srWindow.Left + 1);
#else
    struct winsize size = {};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 0;
}

void AcceptEscapes(std::FILE* stream) {
#ifdef _WIN32
    HANDLE console = ConsoleOf(stream);
    DWORD mode = 0;
    // The new flag is added to the current mode so that the console's other settings survive.
    if (console != nullptr && GetConsoleMode(console, &mode))
        SetConsoleMode(console, mode | 0x0004);  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
#else
    (void)stream;
#endif
}

}  // namespace joblist_tool
