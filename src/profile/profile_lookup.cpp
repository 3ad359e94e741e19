// Reads on a parsed profile with the contract of GetPrivateProfileStringA / GetPrivateProfileIntA,
// including the quirks the panel's files may rely on, as Wine 8's kernel32 answers them.
//
// Like the Win32 functions, each read is done on UTF-16 text and its result converted to the ANSI
// code page unit by unit; since 1252 gives one byte per unit, counts and cuts in units are counts
// and cuts in bytes. Where Wine and Windows may differ we follow Wine, the only one we can check:
// truncated lists end with one NUL (the last buffer byte is left alone), a quoted value that fits
// exactly loses its last character, names match folding A-Z only, an empty-named key shows in the
// key list, and "0o"/"0b" prefixes count in GetPrivateProfileIntA.
#include <new>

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

size_t LengthOf(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// True when the terminated name is exactly the `length` units of `query`, A-Z folded.
bool NameEquals(const char16_t* name, const char16_t* query, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == 0 || text::ToUpperAscii(name[i]) != text::ToUpperAscii(query[i]))
            return false;
    }
    return name[length] == 0;
}

// An asked-for name without the profile white space around it.
struct Trimmed {
    const char16_t* text;
    size_t length;
};

Trimmed Trim(const char16_t* text) {
    size_t length = LengthOf(text);
    while (length > 0 && IsProfileSpace(*text)) {
        ++text;
        --length;
    }
    while (length > 0 && IsProfileSpace(text[length - 1]))
        --length;
    return Trimmed{text, length};
}

// Only the first section of a name is ever read; later ones of the same name are not.
const Section* FindSection(const ParsedProfile& profile, const char16_t* name, size_t length) {
    uint32_t hash = text::HashFoldedUnits(name, length);
    for (uint32_t i = 0; i < profile.SectionCount(); ++i) {
        const Section& section = profile.SectionAt(i);
        if (section.nameHash == hash && NameEquals(section.name, name, length))
            return &section;
    }
    return nullptr;
}

// The first key of the name wins, even when it has no '=' (and so gives the default).
const Key* FindKey(const ParsedProfile& profile, const Section& section, Trimmed name) {
    for (uint32_t i = 0; i < section.keyCount; ++i) {
        const Key& key = profile.KeyAt(section.firstKey + i);
        if (NameEquals(key.name, name.text, name.length))
            return &key;
    }
    return nullptr;
}

// --- Output: the caller's ANSI buffer, or UTF-16 units for the number reader -----------------

// Unit by unit, as the ANSI functions convert their UTF-16 results.
void Store(char* out, size_t index, char16_t unit) {
    OLECHAR wide = static_cast<OLECHAR>(unit);
    char ansi[2];
    out[index] = platform::WideToAnsi(&wide, 1, ansi, sizeof ansi) == 1 ? ansi[0] : '?';
}
void Store(char16_t* out, size_t index, char16_t unit) {
    out[index] = unit;
}

template <typename Unit>
void StoreUnits(Unit* out, size_t index, const char16_t* text, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Store(out, index + i, text[i]);
}

// At most size - 1 units and a NUL (size >= 1); the units copied.
template <typename Unit>
uint32_t CopyCut(Unit* out, uint32_t size, const char16_t* text, size_t length) {
    size_t count = length < size - 1 ? length : size - 1;
    StoreUnits(out, 0, text, count);
    Store(out, count, 0);
    return static_cast<uint32_t>(count);
}

// A value or default as it is handed back: one pair of matching quotes around it is removed.
// With the pair, Wine drops the last copied character whenever the text after the opening quote
// (closing quote included) is not longer than the buffer: that is the closing quote, unless the
// buffer cut it off, when it is a character of the value (an off-by-one we keep, see above).
template <typename Unit>
uint32_t CopyEntry(Unit* out, uint32_t size, const char16_t* text, size_t length) {
    bool quoted = length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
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
        if (*empty && key.name[0] == 0)
            return 0;
        *empty = false;
        size_t length = LengthOf(key.name);
        size_t count = length < room - 2 ? length : room - 2;
        StoreUnits(out, position, key.name, count);
        Store(out, position + count, 0);
        position += count + 1;
        room -= static_cast<uint32_t>(count + 1);
        if (room < 2)
            break;
    }
    if (*empty)
        return 0;
    if (room <= 1)
        return size - 2;
    Store(out, position, 0);
    return static_cast<uint32_t>(position);
}

// The names of all sections with a non-empty name; cut like the key list. size >= 1.
template <typename Unit>
uint32_t WriteSectionNames(const ParsedProfile& profile, Unit* out, uint32_t size) {
    size_t room = size - 1;
    size_t position = 0;
    for (uint32_t i = 0; i < profile.SectionCount() && room > 0; ++i) {
        const char16_t* name = profile.SectionAt(i).name;
        if (name[0] == 0)
            continue;
        size_t needed = LengthOf(name) + 1;
        if (needed >= room) {
            StoreUnits(out, position, name, room - 1);
            Store(out, position + room - 1, 0);
            return size - 2;
        }
        StoreUnits(out, position, name, needed);
        position += needed;
        room -= needed;
    }
    Store(out, position, 0);
    return static_cast<uint32_t>(position);
}

// A default loses its trailing blanks (0x20 only), but an all-blank default keeps one.
size_t TrimmedDefaultLength(const char16_t* text) {
    size_t length = LengthOf(text);
    while (length > 1 && text[length - 1] == ' ')
        --length;
    return length;
}

// GetPrivateProfileStringW with the ANSI wrapper's final NUL: writes exactly the count's units
// and one NUL after them, never at or past out[size].
template <typename Unit>
uint32_t ReadText(const ParsedProfile* profile, const char16_t* section, const char16_t* key,
                  const char16_t* defaultValue, Unit* out, uint32_t size) {
    if (out == nullptr || size == 0)
        return 0;
    // A file in a missing folder lists like an empty file.
    const ParsedProfile& listed = profile != nullptr ? *profile : kNoSections;
    if (section == nullptr)
        return WriteSectionNames(listed, out, size);
    if (defaultValue == nullptr)
        defaultValue = u"";
    if (key == nullptr) {
        // The section name is not trimmed here, and the default is not stripped of blanks.
        bool empty = true;
        const Section* found = FindSection(listed, section, LengthOf(section));
        uint32_t count = WriteKeyNames(listed, found, out, size, &empty);
        if (!empty)
            return count;
        return CopyEntry(out, size, defaultValue, LengthOf(defaultValue));
    }
    size_t defaultLength = TrimmedDefaultLength(defaultValue);
    // Wine copies the default as it is when the file's folder does not exist.
    if (profile == nullptr)
        return CopyCut(out, size, defaultValue, defaultLength);
    Trimmed sectionName = Trim(section);
    const Section* found = FindSection(*profile, sectionName.text, sectionName.length);
    const Key* entry = found != nullptr ? FindKey(*profile, *found, Trim(key)) : nullptr;
    if (entry != nullptr && entry->value != nullptr)
        return CopyEntry(out, size, entry->value, LengthOf(entry->value));
    return CopyEntry(out, size, defaultValue, defaultLength);
}

// An ANSI argument in UTF-16; short texts stay on the stack. A null argument stays null.
class WideArgument {
  public:
    explicit WideArgument(const char* ansi) {
        if (ansi == nullptr)
            return;
        size_t capacity = platform::WideLength(ansi) + 1;
        char16_t* units = inline_;
        if (capacity > sizeof inline_ / sizeof inline_[0]) {
            heap_ = new (std::nothrow) char16_t[capacity];
            units = heap_;
        }
        if (units == nullptr ||
            platform::AnsiToWide(ansi, reinterpret_cast<OLECHAR*>(units), capacity) < 0) {
            failed_ = true;
            return;
        }
        text_ = units;
    }
    WideArgument(const WideArgument&) = delete;
    WideArgument& operator=(const WideArgument&) = delete;
    ~WideArgument() { delete[] heap_; }

    const char16_t* get() const { return text_; }
    bool Failed() const { return failed_; }

  private:
    char16_t inline_[128];
    char16_t* heap_ = nullptr;
    const char16_t* text_ = nullptr;
    bool failed_ = false;
};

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

uint32_t ReadProfileString(const ParsedProfile* profile, const char* section, const char* key,
                           const char* defaultValue, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    WideArgument sectionText(section);
    WideArgument keyText(key);
    WideArgument defaultText(defaultValue);
    if (sectionText.Failed() || keyText.Failed() || defaultText.Failed()) {
        buffer[0] = '\0';
        return 0;
    }
    return ReadText(profile, sectionText.get(), keyText.get(), defaultText.get(), buffer, size);
}

// The value is read as a string with the default "" into 30 units, so quotes go and only the
// first 29 characters count; nothing read gives the default, anything else is parsed.
uint32_t ReadProfileInt(const ParsedProfile* profile, const char* section, const char* key,
                        int32_t defaultValue) {
    WideArgument sectionText(section);
    WideArgument keyText(key);
    if (sectionText.Failed() || keyText.Failed())
        return static_cast<uint32_t>(defaultValue);
    char16_t number[kNumberBufferSize];
    uint32_t count =
        ReadText(profile, sectionText.get(), keyText.get(), u"", number, kNumberBufferSize);
    if (count == 0 || number[0] == 0)
        return static_cast<uint32_t>(defaultValue);
    return ParseProfileNumber(number);
}

uint32_t EntryLine(const ParsedProfile* profile, const char* section, const char* key) {
    WideArgument sectionText(section);
    WideArgument keyText(key);
    if (profile == nullptr || section == nullptr || sectionText.Failed() || keyText.Failed())
        return 0;
    Trimmed sectionName = Trim(sectionText.get());
    const Section* found = FindSection(*profile, sectionName.text, sectionName.length);
    if (found == nullptr || key == nullptr)
        return found != nullptr ? found->line : 0;
    const Key* entry = FindKey(*profile, *found, Trim(keyText.get()));
    return entry != nullptr ? entry->line : 0;
}

}  // namespace profile
