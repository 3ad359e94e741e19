// Bounded copies and ASCII comparisons shared by every module.
#include "common/text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace text {

bool CopyBounded(char* field, size_t capacity, const char* source) {
    // Without room for a terminator the field stays untouched, and only an empty source counts as
    // copied whole.
    if (capacity == 0)
        return source[0] == '\0';
    // The scan stops at capacity, so a long source is not read to its end; a result equal to
    // capacity means the terminator does not fit.
    size_t length = strnlen(source, capacity);
    if (length < capacity) {
        memcpy(field, source, length + 1);
        return true;
    }
    memcpy(field, source, capacity - 1);
    field[capacity - 1] = '\0';
    return false;
}

bool AppendBounded(char* field, size_t capacity, const char* source) {
    size_t used = strnlen(field, capacity);
    if (used == capacity)
        return false;  // not terminated: nothing can be appended safely
    // The copy starts on the old terminator, so that byte counts as room: "AB" in a field of 4
    // leaves 2, one character and the new terminator.
    return CopyBounded(field + used, capacity - used, source);
}

bool JoinBounded(char* field, size_t capacity, const char* first, const char* second) {
    if (capacity == 0)
        return first[0] == '\0' && second[0] == '\0';
    bool whole = CopyBounded(field, capacity, first);
    // The append runs even after a cut first text, when it finds room for the terminator only;
    // whole keeps that cut in the result if second is empty.
    return AppendBounded(field, capacity, second) && whole;
}

bool FormatBounded(char* field, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int needed = vsnprintf(field, capacity, format, arguments);
    va_end(arguments);
    if (needed < 0) {
        if (capacity > 0)
            field[0] = '\0';
        return false;
    }
    // vsnprintf returns the full length without the terminator, so needed equal to capacity
    // already means a lost character.
    return static_cast<size_t>(needed) < capacity;
}

bool FitsField(const char* source, size_t capacity) {
    return strnlen(source, capacity) < capacity;
}

void UpperCaseAscii(char* text) {
    for (; *text != '\0'; ++text)
        *text = ToUpperAscii(*text);
}

bool EqualsIgnoreCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (ToUpperAscii(*a) != ToUpperAscii(*b))
            return false;
        // Both characters are equal here, so one test finds the end of both texts.
        if (*a == '\0')
            return true;
    }
}

bool PrefixEqualsIgnoreCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i]))
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

int ParseLeadingDecimal(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = (*text++ == '-');
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + uint32_t(*text - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

}  // namespace text
