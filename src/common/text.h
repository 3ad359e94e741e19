// Fixed-width text fields and ASCII helpers: the one bounded copy that every field goes through.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace text {

// Copies source into a field of `capacity` bytes (terminator included). Always terminates when
// capacity > 0, never writes past the field, and returns false when the source had to be cut.
bool CopyBounded(char* field, size_t capacity, const char* source);

// Appends source to the terminated text in the field; same contract as CopyBounded.
bool AppendBounded(char* field, size_t capacity, const char* source);

// The two texts one after the other, as "%s%s" would print them; same contract as CopyBounded.
// Section and file names are made with it: printf costs more than the read they are made for.
bool JoinBounded(char* field, size_t capacity, const char* first, const char* second);

// printf into a field; same contract as CopyBounded (false when the output was cut).
bool FormatBounded(char* field, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

template <size_t N>
bool CopyBounded(char (&field)[N], const char* source) {
    return CopyBounded(field, N, source);
}
template <size_t N>
bool AppendBounded(char (&field)[N], const char* source) {
    return AppendBounded(field, N, source);
}
template <size_t N>
bool JoinBounded(char (&field)[N], const char* first, const char* second) {
    return JoinBounded(field, N, first, second);
}

// True when the text fits a field of `capacity` bytes (terminator included).
bool FitsField(const char* source, size_t capacity);

// The one ASCII case fold, for bytes and UTF-16 units alike: a-z to A-Z, every other unit as it
// is, whatever the locale.
template <typename Unit>
constexpr Unit ToUpperAscii(Unit c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Unit>(c - ('a' - 'A')) : c;
}

// The value of a hexadecimal digit (either case), or -1 for any other character.
constexpr int HexDigitValue(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Upper-cases the ASCII letters of a terminated text in place.
void UpperCaseAscii(char* text);

// Compares whole texts, ignoring the case of ASCII letters only.
bool EqualsIgnoreCase(const char* a, const char* b);

// Compares the first n characters (or up to the end of either text), ignoring ASCII case.
bool PrefixEqualsIgnoreCase(const char* a, const char* b, size_t n);

// Leading decimal number: blanks skipped, optional sign, digits up to the first other character;
// no digits gives 0. Wraps like a 32-bit integer instead of overflowing.
int ParseLeadingDecimal(const char* text);

}  // namespace text
