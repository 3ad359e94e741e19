// Word-at-a-time copies of short texts: a machine word is moved, and tested for a line feed, with
// a few integer operations instead of one per character. Loads never reach past the span they are
// given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace words {

using Word = uintptr_t;  // 4 bytes on the Win32 build, 8 natively
constexpr size_t kWordSize = sizeof(Word);
constexpr Word kOnes = ~Word(0) / 0xFF;  // 0x01 in every byte
constexpr Word kHighBits = kOnes * 0x80;

inline Word Load(const char* at) {
    Word word;
    memcpy(&word, at, sizeof word);
    return word;
}
inline void Store(char* at, Word word) {
    memcpy(at, &word, sizeof word);
}

// Copies a short text by words: the last word overlaps the one before it, so nothing outside
// [to, to + length) is written and nothing outside [from, from + length) is read.
inline void CopyShort(char* to, const char* from, size_t length) {
    if (length >= kWordSize) {
        for (size_t i = 0; i + kWordSize < length; i += kWordSize)
            Store(to + i, Load(from + i));
        Store(to + length - kWordSize, Load(from + length - kWordSize));
        return;
    }
    for (size_t i = 0; i < length; ++i)
        to[i] = from[i];
}

// True when some byte of the word equals c.
inline bool Holds(Word word, char c) {
    Word x = word ^ (kOnes * static_cast<uint8_t>(c));
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// Copies the text with every line feed written as CR LF; the room at `to` must allow for twice
// the length. Returns the end of what was written.
inline char* CopyWithCrLf(char* to, const char* from, size_t length) {
    size_t i = 0;
    for (; i + kWordSize <= length; i += kWordSize) {
        Word word = Load(from + i);
        if (Holds(word, '\n'))
            break;
        Store(to, word);
        to += kWordSize;
    }
    // What is left lies in the text's last word and nothing was added to it yet: the word, which
    // overlaps the ones copied, in one store when it holds no line feed, or when its only one is
    // the text's last byte (a comment that runs to the job line's own line feed).
    if (length - i <= kWordSize && length > kWordSize) {
        char* start = to - i;
        Word last = Load(from + length - kWordSize);
        if (!Holds(last, '\n')) {
            Store(start + length - kWordSize, last);
            return start + length;
        }
        Word beforeLast = Load(from + length - 1 - kWordSize);
        if (from[length - 1] == '\n' && !Holds(beforeLast, '\n')) {
            Store(start + length - 1 - kWordSize, beforeLast);
            start[length - 1] = '\r';
            start[length] = '\n';
            return start + length + 1;
        }
    }
    for (; i < length; ++i) {
        if (from[i] == '\n')
            *to++ = '\r';
        *to++ = from[i];
    }
    return to;
}

}  // namespace words
