// Reads on a parsed profile with the contract of GetPrivateProfileStringA / GetPrivateProfileIntA,
// including the quirks the panel's files may rely on, as Wine 8's kernel32 answers them.
//
// The Win32 functions read on UTF-16 text and convert the result to the ANSI code page unit by
// unit. The parsed file keeps its ANSI form beside the UTF-16 text, and with a code page of one
// byte per unit both ways (profile_reader.h) a request's bytes name what its units name and the
// answer's bytes are the converted units: the reads take the request's bytes as they are and copy
// bytes, and counts and cuts in units are counts and cuts in bytes. Only a number is read from
// the UTF-16 text, where the digits are judged. Where Wine and Windows may differ we follow Wine,
// the only one we can check: truncated lists end with one NUL (the last buffer byte is left alone),
// a quoted value that fits exactly loses its last character, names match folding A-Z only, an
// empty-named key shows in the key list, and "0o"/"0b" prefixes count in GetPrivateProfileIntA.
#include <cstring>

#include "common/hash.h"
#include "platform/platform.h"
#include "profile/profile_reader.h"

namespace profile {
namespace {

using Section = ParsedProfile::Section;
using Key = ParsedProfile::Key;

// GetPrivateProfileIntA reads the value into a buffer of this many units.
constexpr uint32_t kNumberBufferSize = 30;

const ParsedProfile kNoSections;

// An asked-for name in ANSI.
struct Name {
    const char* text;
    size_t length;
};

// A byte is profile white space when its unit is: ASCII is its own unit, and no unit of a byte
// beyond ASCII is white space.
bool IsProfileSpaceByte(char c) {
    return IsProfileSpace(static_cast<unsigned char>(c));
}

Name Whole(const char* text) {
    return Name{text, strlen(text)};
}

Name Trim(const char* text) {
    size_t length = strlen(text);
    while (length > 0 && IsProfileSpaceByte(*text)) {
        ++text;
        --length;
    }
    while (length > 0 && IsProfileSpaceByte(text[length - 1]))
        --length;
    return Name{text, length};
}

// Names equal folding A-Z only, as the units of the bytes would.
bool SameBytes(const char* name, const Name& asked) {
    // Start-up asks for names as the files spell them.
    if (memcmp(name, asked.text, asked.length) == 0)
        return true;
    for (size_t i = 0; i < asked.length; ++i) {
        if (text::ToUpperAscii(name[i]) != text::ToUpperAscii(asked.text[i]))
            return false;
    }
    return true;
}

bool SameName(const char* name, uint32_t nameLength, uint32_t nameHash, const Name& asked,
              uint32_t askedHash) {
    return nameHash == askedHash && nameLength == asked.length && SameBytes(name, asked);
}

// Only the first section of a name is ever read; later ones of the same name are not.
const Section* FindSection(const ParsedProfile& profile, Name name) {
    return profile.FirstSectionNamed(name.text, name.length,
                                     text::HashFoldedUnits(name.text, name.length));
}

// Sections of this many keys or fewer are searched by length and bytes: hashing the asked-for
// name costs more than the comparisons it saves.
constexpr uint32_t kKeysSearchedUnhashed = 4;

// The first key of the name wins, even when it has no '=' (and so gives the default).
const Key* FindKey(const ParsedProfile& profile, const Section& section, Name name) {
    bool hashed = section.keyCount > kKeysSearchedUnhashed;
    uint32_t hash = hashed ? text::HashFoldedUnits(name.text, name.length) : 0;
    for (uint32_t i = 0; i < section.keyCount; ++i) {
        const Key& key = profile.KeyAt(section.firstKey + i);
        if (!key.nameAsked || key.nameLength != name.length || (hashed && key.nameHash != hash))
            continue;
        if (SameBytes(key.nameAnsi, name))
            return &key;
    }
    return nullptr;
}

// --- Output: the caller's ANSI buffer, or UTF-16 units for the number reader -----------------

const char* NameOf(const Section& section, const char*) {
    return section.nameAnsi;
}
const char16_t* NameOf(const Section& section, const char16_t*) {
    return section.name;
}
const char* NameOf(const Key& key, const char*) {
    return key.nameAnsi;
}
const char16_t* NameOf(const Key& key, const char16_t*) {
    return key.name;
}
const char* ValueOf(const Key& key, const char*) {
    return key.valueAnsi;
}
const char16_t* ValueOf(const Key& key, const char16_t*) {
    return key.value;
}

template <typename Unit>
void StoreUnits(Unit* out, size_t index, const Unit* text, size_t count) {
    memcpy(out + index, text, count * sizeof(Unit));
}

// At most size - 1 units and a NUL (size >= 1); the units copied.
template <typename Unit>
uint32_t CopyCut(Unit* out, uint32_t size, const Unit* text, size_t length) {
    size_t count = length < size - 1 ? length : size - 1;
    StoreUnits(out, 0, text, count);
    out[count] = 0;
    return static_cast<uint32_t>(count);
}

template <typename Unit>
bool IsQuoted(const Unit* text, size_t length) {
    return length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
}

// A value or default as it is handed back: one pair of matching quotes around it is removed.
// With the pair, Wine drops the last copied character whenever the text after the opening quote
// (closing quote included) is not longer than the buffer: that is the closing quote, unless the
// buffer cut it off, when it is a character of the value (an off-by-one we keep, see above).
template <typename Unit>
uint32_t CopyEntry(Unit* out, uint32_t size, const Unit* text, size_t length, bool quoted) {
    if (!quoted)
        return CopyCut(out, size, text, length);
    ++text;
    --length;
    size_t count = length < size - 1 ? length : size - 1;
    if (size >= length && count > 0)
        --count;
    return CopyCut(out, size, text, count);
}

bool IsListedKey(const Key& key) {
    return key.value != nullptr && key.name[0] != ';';
}

// The names of a section's keys, each ended by a NUL, the list by one more; the count leaves out
// the last NUL. A list that would not leave a spare unit is cut to size - 2 units ended by one NUL.
// As in Wine, no further name is started once only two units are left, even when it would be
// whole, and the empty list (or one starting with an empty name) is reported as empty.
template <typename Unit>
uint32_t WriteKeyNames(const ParsedProfile& profile, const Section* section, Unit* out,
                       uint32_t size, bool* empty) {
    *empty = true;
    uint32_t room = size;
    size_t position = 0;
    for (uint32_t i = 0; section != nullptr && i < section->keyCount; ++i) {
        if (room <= 2)
            break;
        const Key& key = profile.KeyAt(section->firstKey + i);
        if (!IsListedKey(key))
            continue;
        if (*empty && key.nameLength == 0)
            return 0;
        *empty = false;
        size_t length = key.nameLength;
        size_t count = length < room - 2 ? length : room - 2;
        StoreUnits(out, position, NameOf(key, out), count);
        out[position + count] = 0;
        position += count + 1;
        room -= static_cast<uint32_t>(count + 1);
        if (room < 2)
            break;
    }
    if (*empty)
        return 0;
    if (room <= 1)
        return size - 2;
    out[position] = 0;
    return static_cast<uint32_t>(position);
}

// The names of all sections with a non-empty name; cut like the key list. size >= 1.
template <typename Unit>
uint32_t WriteSectionNames(const ParsedProfile& profile, Unit* out, uint32_t size) {
    size_t room = size - 1;
    size_t position = 0;
    for (uint32_t i = 0; i < profile.SectionCount() && room > 0; ++i) {
        const Section& section = profile.SectionAt(i);
        if (section.nameLength == 0)
            continue;
        const Unit* name = NameOf(section, out);
        size_t needed = section.nameLength + 1;
        if (needed >= room) {
            StoreUnits(out, position, name, room - 1);
            out[position + room - 1] = 0;
            return size - 2;
        }
        StoreUnits(out, position, name, needed);
        position += needed;
        room -= needed;
    }
    out[position] = 0;
    return static_cast<uint32_t>(position);
}

template <typename Unit>
size_t LengthOf(const Unit* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// A default loses its trailing blanks (0x20 only), but an all-blank default keeps one.
template <typename Unit>
size_t TrimmedDefaultLength(const Unit* text) {
    size_t length = LengthOf(text);
    while (length > 1 && text[length - 1] == ' ')
        --length;
    return length;
}

// GetPrivateProfileStringW with the ANSI wrapper's final NUL: writes exactly the count's units
// and one NUL after them, never at or past out[size]. The names asked for are ANSI; the default
// and the output are ANSI bytes or UTF-16 units.
template <typename Unit>
uint32_t ReadText(const ParsedProfile* profile, const char* section, const char* key,
                  const Unit* defaultValue, Unit* out, uint32_t size) {
    if (out == nullptr || size == 0)
        return 0;
    // A file in a missing folder lists like an empty file.
    const ParsedProfile& listed = profile != nullptr ? *profile : kNoSections;
    if (section == nullptr)
        return WriteSectionNames(listed, out, size);
    if (key == nullptr) {
        // The section name is not trimmed here, and the default is not stripped of blanks.
        bool empty = true;
        const Section* found = FindSection(listed, Whole(section));
        uint32_t count = WriteKeyNames(listed, found, out, size, &empty);
        if (!empty)
            return count;
        size_t length = LengthOf(defaultValue);
        return CopyEntry(out, size, defaultValue, length, IsQuoted(defaultValue, length));
    }
    // Wine copies the default as it is when the file's folder does not exist.
    if (profile == nullptr)
        return CopyCut(out, size, defaultValue, TrimmedDefaultLength(defaultValue));
    const Section* found = FindSection(*profile, Trim(section));
    const Key* entry = found != nullptr ? FindKey(*profile, *found, Trim(key)) : nullptr;
    if (entry != nullptr && entry->value != nullptr)
        return CopyEntry(out, size, ValueOf(*entry, out), entry->valueLength, entry->valueQuoted);
    size_t defaultLength = TrimmedDefaultLength(defaultValue);
    return CopyEntry(out, size, defaultValue, defaultLength, IsQuoted(defaultValue, defaultLength));
}

int DigitOf(char16_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// Leading controls and blanks skipped, one sign, a lower-case base prefix, digits up to the
// first other character; wraps modulo 2^32 and a '-' negates modulo 2^32.
uint32_t ParseProfileNumber(const char16_t* text) {
    while (*text != 0 && *text <= ' ')
        ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    uint32_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'o' || text[1] == 'b')) {
        base = text[1] == 'x' ? 16 : text[1] == 'o' ? 8 : 2;
        text += 2;
    }
    uint32_t value = 0;
    for (; DigitOf(*text) >= 0 && static_cast<uint32_t>(DigitOf(*text)) < base; ++text)
        value = value * base + static_cast<uint32_t>(DigitOf(*text));
    return negative ? 0u - value : value;
}

}  // namespace

const ParsedProfile::Section* ParsedProfile::FirstSectionNamed(const char* name, size_t length,
                                                               uint32_t hash) const {
    if (sectionSlots_ == nullptr)
        return nullptr;
    Name asked{name, length};
    for (uint32_t slot = hash & slotMask_; sectionSlots_[slot] != 0;
         slot = (slot + 1) & slotMask_) {
        const Section& section = sections_[sectionSlots_[slot] - 1];
        if (SameName(section.nameAnsi, section.nameLength, section.nameHash, asked, hash))
            return &section;
    }
    return nullptr;
}

uint32_t ReadProfileString(const ParsedProfile* profile, const char* section, const char* key,
                           const char* defaultValue, char* buffer, uint32_t size) {
    return ReadText(profile, section, key, defaultValue != nullptr ? defaultValue : "", buffer,
                    size);
}

// The value is read as a string with the default "" into 30 units, so quotes go and only the
// first 29 characters count; nothing read gives the default, anything else is parsed.
uint32_t ReadProfileInt(const ParsedProfile* profile, const char* section, const char* key,
                        int32_t defaultValue) {
    char16_t number[kNumberBufferSize];
    uint32_t count = ReadText(profile, section, key, u"", number, kNumberBufferSize);
    if (count == 0 || number[0] == 0)
        return static_cast<uint32_t>(defaultValue);
    return ParseProfileNumber(number);
}

uint32_t EntryLine(const ParsedProfile* profile, const char* section, const char* key) {
    if (profile == nullptr || section == nullptr)
        return 0;
    const Section* found = FindSection(*profile, Trim(section));
    if (found == nullptr || key == nullptr)
        return found != nullptr ? found->line : 0;
    const Key* entry = FindKey(*profile, *found, Trim(key));
    return entry != nullptr ? entry->line : 0;
}

}  // namespace profile
