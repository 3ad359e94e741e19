// The one rule by which text is cut into the lines of its reads: a read takes at most `room`
// characters up to and including its line feed; a CR right before a line feed is dropped (CR LF
// reads as LF); any other CR, and a NUL, is a character of the line. The stream layer reads job
// lists and listings by it, and so does anything that must count lines as the library does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lines {

enum class LineEnd : uint8_t {
    kLineFeed,  // a line feed ends the line: it reads as "\n" after the copied bytes
    kFull,      // the copied bytes fill the room: the line ends without a line feed
    kRangeEnd,  // the bytes ran out first: the line goes on in the bytes after them
    // The bytes end in a CR with room for it: it is used up, and the byte after the range
    // decides what it is, "\n" with a line feed there (used up too), else "\r" in the line.
    kReturnAtEnd,
};

struct LineCut {
    size_t copied;    // bytes at the start of the range that the line takes as they stand
    size_t consumed;  // bytes of the range the read uses up: those, and what ended the line
    LineEnd end;
};

// Where the next read ends in bytes[0, size) with room for `room` more characters of its line.
inline LineCut CutLine(const char* bytes, size_t size, size_t room) {
    size_t take = size < room ? size : room;
    const char* lineFeed = static_cast<const char*>(memchr(bytes, '\n', take));
    if (lineFeed != nullptr) {
        size_t at = static_cast<size_t>(lineFeed - bytes);
        return {at > 0 && bytes[at - 1] == '\r' ? at - 1 : at, at + 1, LineEnd::kLineFeed};
    }
    if (take > 0 && bytes[take - 1] == '\r') {
        // The room ends on a CR whose pair lies in the range (take == room): its line feed is
        // still read into the room the CR took.
        if (take < size && bytes[take] == '\n')
            return {take - 1, take + 1, LineEnd::kLineFeed};
        if (take == size)
            return {take - 1, take, LineEnd::kReturnAtEnd};
    }
    return {take, take, take == room ? LineEnd::kFull : LineEnd::kRangeEnd};
}

}  // namespace lines
