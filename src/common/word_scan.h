// Word-at-a-time byte tests: a machine word of text is tested for the bytes a scan stops at, or
// upper-cased, with a few integer operations instead of one test per character. Loads never reach
// past the span they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/text.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the lowest");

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

// The high bit of the first byte below `bound` (at most 0x80) is set; the bits above it may be set
// by the borrow too, so only the lowest flagged byte is exact.
inline Word FirstBelow(Word word, uint8_t bound) {
    return (word - kOnes * bound) & ~word & kHighBits;
}

// The byte offset of the lowest flagged byte; flags must not be 0.
inline size_t FirstFlagged(Word flags) {
    return static_cast<size_t>(__builtin_ctzll(flags)) / 8;
}

// ASCII letters a-z upper-cased in every byte at once; other bytes, those above 0x7F included,
// stay as they are.
inline Word UpperCased(Word word) {
    Word low = word & ~kHighBits;
    Word fromA = low + kOnes * (0x80 - 'a');      // high bit: at least 'a'
    Word pastZ = low + kOnes * (0x80 - 'z' - 1);  // high bit: above 'z'
    Word lower = fromA & ~pastZ & ~word & kHighBits;
    return word - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// The word with the ASCII letters of its first n bytes upper-cased (n below the word size).
inline Word UpperCasedBefore(Word word, size_t n) {
    Word first = (Word(1) << (8 * n)) - 1;
    return (UpperCased(word) & first) | (word & ~first);
}

// Upper-cases the ASCII letters of the span in place. Upper-casing twice changes nothing, so the
// last word may overlap the one before it.
inline void UpperCaseAscii(char* span, size_t length) {
    if (length < kWordSize) {
        for (size_t i = 0; i < length; ++i)
            span[i] = text::ToUpperAscii(span[i]);
        return;
    }
    for (size_t i = 0; i + kWordSize < length; i += kWordSize)
        Store(span + i, UpperCased(Load(span + i)));
    Store(span + length - kWordSize, UpperCased(Load(span + length - kWordSize)));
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
    for (; i < length; ++i) {
        if (from[i] == '\n')
            *to++ = '\r';
        *to++ = from[i];
    }
    return to;
}

}  // namespace words
