// The parsing core of the native profile reader: decodes a profile file's bytes to UTF-16 and
// splits them into sections and keys exactly as the Win32 reader does (observed under Wine 8).
#include <cstring>
#include <new>

#include "common/hash.h"
#include "platform/platform.h"
#include "profile/profile_reader.h"

namespace profile {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsLineEnd(char16_t c) {
    return c == '\n' || c == '\r';
}

// --- Decoding ------------------------------------------------------------------------------

char16_t* AllocateUnits(size_t count) {
    return new (std::nothrow) char16_t[count];
}

// Each byte alone, as the code page converts it (CodePage() holds the unit of every byte).
size_t DecodeAnsi(const unsigned char* in, size_t length, char16_t* out) {
    const AnsiCodePage& page = CodePage();
    for (size_t i = 0; i < length; ++i)
        out[i] = page.unitOf[in[i]];
    return length;
}

// Range of the first continuation byte after a UTF-8 lead byte; no range: not a lead byte.
bool Utf8LeadRange(unsigned char lead, int* continuations, unsigned char* low,
                   unsigned char* high) {
    *low = 0x80;
    *high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        *continuations = 1;
        return true;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        *continuations = 2;
        if (lead == 0xE0)
            *low = 0xA0;
        if (lead == 0xED)
            *high = 0x9F;  // no encoded surrogates
        return true;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        *continuations = 3;
        if (lead == 0xF0)
            *low = 0x90;
        if (lead == 0xF4)
            *high = 0x8F;
        return true;
    }
    return false;
}

// Each ill-formed sequence (its longest valid prefix) becomes one U+FFFD, as the Win32 UTF-8
// conversion does. Every unit comes from at least one byte, so `length` units are enough.
size_t DecodeUtf8(const unsigned char* in, size_t length, char16_t* out) {
    size_t written = 0;
    size_t i = 0;
    while (i < length) {
        unsigned char lead = in[i++];
        if (lead < 0x80) {
            out[written++] = lead;
            continue;
        }
        int continuations = 0;
        unsigned char low = 0;
        unsigned char high = 0;
        if (!Utf8LeadRange(lead, &continuations, &low, &high)) {
            out[written++] = kReplacement;
            continue;
        }
        uint32_t codePoint = lead & (0x3F >> continuations);
        int taken = 0;
        for (; taken < continuations && i < length; ++taken, ++i) {
            if (in[i] < low || in[i] > high)
                break;
            codePoint = (codePoint << 6) | (in[i] & 0x3Fu);
            low = 0x80;
            high = 0xBF;
        }
        if (taken < continuations) {
            out[written++] = kReplacement;
            continue;
        }
        if (codePoint < 0x10000) {
            out[written++] = static_cast<char16_t>(codePoint);
            continue;
        }
        codePoint -= 0x10000;
        out[written++] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out[written++] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
    return written;
}

// A lone last byte of an odd-length UTF-16 file comes back as one unmappable character.
size_t DecodeUtf16(const unsigned char* in, size_t length, bool bigEndian, char16_t* out) {
    size_t units = length / 2;
    for (size_t i = 0; i < units; ++i) {
        unsigned first = in[2 * i];
        unsigned second = in[2 * i + 1];
        out[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    if (length % 2 == 0)
        return units;
    out[units] = kReplacement;
    return units + 1;
}

// Decodes into a new buffer with room for one more unit; false when memory runs out.
bool Decode(const unsigned char* bytes, size_t length, char16_t** text, size_t* units) {
    *text = AllocateUnits(length + 1);
    if (*text == nullptr)
        return false;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        *units = DecodeUtf8(bytes + 3, length - 3, *text);
    else if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        *units = DecodeUtf16(bytes + 2, length - 2, false, *text);
    else if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        *units = DecodeUtf16(bytes + 2, length - 2, true, *text);
    else
        *units = DecodeAnsi(bytes, length, *text);
    return true;
}

// --- Lines ---------------------------------------------------------------------------------

// The lines of decoded text, each trimmed of profile white space; empty lines are skipped.
class LineSource {
  public:
    LineSource(const char16_t* text, size_t length) : text_(text), length_(length) {}

    // The next non-empty line as [begin, end) and its number in the file (CR LF counts as one
    // line end). False at the end of the text.
    bool Next(size_t* begin, size_t* end, uint32_t* lineNumber) {
        while (position_ < length_) {
            size_t start = position_;
            *lineNumber = line_;
            while (position_ < length_ && !IsLineEnd(text_[position_]))
                ++position_;
            size_t stop = position_;
            while (position_ < length_ && IsLineEnd(text_[position_])) {
                if (!(text_[position_] == '\n' && position_ > 0 && text_[position_ - 1] == '\r'))
                    ++line_;
                ++position_;
            }
            while (start < stop && IsProfileSpace(text_[start]))
                ++start;
            while (stop > start && IsProfileSpace(text_[stop - 1]))
                --stop;
            if (start < stop) {
                *begin = start;
                *end = stop;
                return true;
            }
        }
        return false;
    }

  private:
    const char16_t* text_;
    size_t length_;
    size_t position_ = 0;
    uint32_t line_ = 1;
};

size_t LineBound(const char16_t* text, size_t length) {
    size_t lines = 1;
    for (size_t i = 0; i < length; ++i) {
        if (IsLineEnd(text[i]))
            ++lines;
    }
    return lines;
}

// Position of the last ']' of a header line, or `end` when there is none.
size_t LastClosingBracket(const char16_t* text, size_t begin, size_t end) {
    for (size_t i = end; i > begin; --i) {
        if (text[i - 1] == ']')
            return i - 1;
    }
    return end;
}

size_t FirstEquals(const char16_t* text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (text[i] == '=')
            return i;
    }
    return end;
}

bool IsUtf16Mark(const unsigned char* bytes, size_t length) {
    return length >= 2 &&
           ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

// The code page byte by byte: what each byte converts to alone, and whether the conversion is one
// to one. A byte that does not convert alone stands for a NUL unit, as a NUL byte does: names and
// values end there, the line does not.
AnsiCodePage CodePageByteByByte() {
    AnsiCodePage page = {};
    page.oneToOne = true;
    uint8_t seen[0x10000 / 8] = {};  // the units of bytes so far, one bit each
    for (unsigned byte = 1; byte < 256; ++byte) {
        char ansi[2] = {static_cast<char>(byte), 0};
        OLECHAR wide[2] = {0, 0};
        bool converted = platform::AnsiToWide(ansi, wide, 2) == 1;
        char16_t unit = converted ? static_cast<char16_t>(wide[0]) : 0;
        char back[2] = {0, 0};
        bool ok = converted && !platform::IsAnsiLeadByte(ansi[0]) &&
                  platform::WideToAnsi(wide, 1, back, sizeof back) == 1 && back[0] == ansi[0];
        uint8_t bit = static_cast<uint8_t>(1u << (unit % 8));
        ok = ok && (byte < 0x80 ? unit == byte : unit >= 0x80) && (seen[unit / 8] & bit) == 0;
        seen[unit / 8] |= bit;
        page.unitOf[byte] = unit;
        page.oneToOne = page.oneToOne && ok;
    }
    return page;
}

// A code page of one byte per unit both ways converts a text byte by byte, so one conversion of
// all bytes each way tells the unit of every byte (three calls instead of 765 on Win32, where each
// is a call into the system). Anything else is asked byte by byte.
AnsiCodePage MakeCodePage() {
    char bytes[256];
    for (unsigned byte = 1; byte < 256; ++byte)
        bytes[byte - 1] = static_cast<char>(byte);
    bytes[255] = '\0';
    OLECHAR wide[256];
    char back[256];
    bool leadBytes = false;
    for (unsigned byte = 0x80; byte < 256; ++byte)
        leadBytes = leadBytes || platform::IsAnsiLeadByte(static_cast<char>(byte));
    if (leadBytes || platform::AnsiToWide(bytes, wide, 256) != 255 ||
        platform::WideToAnsi(wide, 255, back, sizeof back) != 255 || memcmp(back, bytes, 256) != 0)
        return CodePageByteByByte();
    AnsiCodePage page = {};
    page.oneToOne = true;
    uint8_t seen[0x10000 / 8] = {};  // the units of bytes so far, one bit each
    for (unsigned byte = 1; byte < 256; ++byte) {
        char16_t unit = static_cast<char16_t>(wide[byte - 1]);
        uint8_t bit = static_cast<uint8_t>(1u << (unit % 8));
        page.oneToOne = page.oneToOne && (byte < 0x80 ? unit == byte : unit >= 0x80) &&
                        (seen[unit / 8] & bit) == 0;
        seen[unit / 8] |= bit;
        page.unitOf[byte] = unit;
    }
    return page;
}

// True when every unit of the name is the unit of its own ANSI byte: only then can an ANSI
// request name it (a request's units are all units of bytes).
bool Askable(const char16_t* units, const char* ansi, size_t length) {
    const AnsiCodePage& page = CodePage();
    for (size_t i = 0; i < length; ++i) {
        if (page.unitOf[static_cast<unsigned char>(ansi[i])] != units[i])
            return false;
    }
    return true;
}

uint32_t UnitLength(const char16_t* text) {
    uint32_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

}  // namespace

const AnsiCodePage& CodePage() {
    static const AnsiCodePage page = MakeCodePage();
    return page;
}

// One conversion of the whole text; every name and value keeps its place in both forms.
bool ParsedProfile::MakeAnsiForms(size_t units) {
    ansi_ = new (std::nothrow) char[units + 1];
    if (ansi_ == nullptr) {
        Clear();
        return false;
    }
    ansiExact_ =
        CodePage().oneToOne && platform::WideToAnsi(reinterpret_cast<const OLECHAR*>(text_), units,
                                                    ansi_, units + 1) == static_cast<int>(units);
    if (!ansiExact_)
        memset(ansi_, 0, units + 1);
    // A section's and a key's name are described alike.
    auto describeName = [this](auto& entry) {
        entry.nameAnsi = ansi_ + (entry.name - text_);
        entry.nameLength = UnitLength(entry.name);
        entry.nameHash = text::HashFoldedUnits(entry.nameAnsi, entry.nameLength);
        entry.nameAsked = Askable(entry.name, entry.nameAnsi, entry.nameLength);
    };
    for (uint32_t i = 0; i < sectionCount_; ++i)
        describeName(sections_[i]);
    for (uint32_t i = 0; i < keyCount_; ++i) {
        Key& key = keys_[i];
        describeName(key);
        if (key.value == nullptr)
            continue;
        key.valueAnsi = ansi_ + (key.value - text_);
        key.valueLength = UnitLength(key.value);
        key.valueQuoted = key.valueLength >= 2 && (key.value[0] == '"' || key.value[0] == '\'') &&
                          key.value[key.valueLength - 1] == key.value[0];
    }
    return MakeSectionTable();
}

// Only the first section of each name goes into the table: later ones are never read.
bool ParsedProfile::MakeSectionTable() {
    uint32_t slots = 8;
    while (slots < 2 * sectionCount_)
        slots *= 2;
    sectionSlots_ = new (std::nothrow) uint32_t[slots]();
    if (sectionSlots_ == nullptr) {
        Clear();
        return false;
    }
    slotMask_ = slots - 1;
    for (uint32_t i = 0; i < sectionCount_; ++i) {
        const Section& section = sections_[i];
        if (!section.nameAsked ||
            FirstSectionNamed(section.nameAnsi, section.nameLength, section.nameHash) != nullptr)
            continue;
        uint32_t slot = section.nameHash & (slots - 1);
        while (sectionSlots_[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        sectionSlots_[slot] = i + 1;
    }
    return true;
}

ParsedProfile& ParsedProfile::operator=(ParsedProfile&& other) noexcept {
    if (this == &other)
        return *this;
    Clear();
    text_ = other.text_;
    ansi_ = other.ansi_;
    sections_ = other.sections_;
    keys_ = other.keys_;
    sectionSlots_ = other.sectionSlots_;
    slotMask_ = other.slotMask_;
    sectionCount_ = other.sectionCount_;
    keyCount_ = other.keyCount_;
    ansiExact_ = other.ansiExact_;
    utf16_ = other.utf16_;
    other.text_ = nullptr;
    other.ansi_ = nullptr;
    other.sections_ = nullptr;
    other.keys_ = nullptr;
    other.sectionSlots_ = nullptr;
    other.slotMask_ = 0;
    other.sectionCount_ = other.keyCount_ = 0;
    return *this;
}

void ParsedProfile::Clear() {
    delete[] text_;
    delete[] ansi_;
    delete[] sections_;
    delete[] keys_;
    delete[] sectionSlots_;
    sectionSlots_ = nullptr;
    slotMask_ = 0;
    text_ = nullptr;
    ansi_ = nullptr;
    sections_ = nullptr;
    keys_ = nullptr;
    sectionCount_ = keyCount_ = 0;
    ansiExact_ = utf16_ = false;
}

// Names and values stay in the decoded text: each is ended in place by a NUL written over the
// character after it ('=', ']', trailing white space or the line end), so a NUL inside a line
// ends a name or value early, as it does for the Win32 reader.
bool ParsedProfile::Parse(const char* bytes, size_t length) {
    Clear();
    size_t units = 0;
    if (!Decode(reinterpret_cast<const unsigned char*>(bytes), length, &text_, &units))
        return false;
    size_t lines = LineBound(text_, units);
    sections_ = new (std::nothrow) Section[lines + 1];
    keys_ = new (std::nothrow) Key[lines];
    if (sections_ == nullptr || keys_ == nullptr) {
        Clear();
        return false;
    }
    text_[units] = 0;
    // Keys before the first header belong to a section with the empty name.
    sections_[sectionCount_++] = Section{text_ + units, 0, 0, 0, nullptr, 0, 0, false};
    const Key* previousKey = nullptr;

    LineSource source(text_, units);
    size_t begin = 0;
    size_t end = 0;
    uint32_t line = 0;
    while (source.Next(&begin, &end, &line)) {
        if (text_[begin] == '[') {
            size_t bracket = LastClosingBracket(text_, begin, end);
            if (bracket != end) {
                size_t nameBegin = begin + 1;
                while (nameBegin < bracket && IsProfileSpace(text_[nameBegin]))
                    ++nameBegin;
                while (bracket > nameBegin && IsProfileSpace(text_[bracket - 1]))
                    --bracket;
                text_[bracket] = 0;
                sections_[sectionCount_++] =
                    Section{text_ + nameBegin, keyCount_, 0, line, nullptr, 0, 0, false};
                previousKey = nullptr;
                continue;
            }
        }
        size_t equals = FirstEquals(text_, begin, end);
        size_t nameEnd = equals;
        while (nameEnd > begin && IsProfileSpace(text_[nameEnd - 1]))
            --nameEnd;
        const char16_t* value = nullptr;
        if (equals != end) {
            size_t valueBegin = equals + 1;
            while (valueBegin < end && IsProfileSpace(text_[valueBegin]))
                ++valueBegin;
            value = text_ + valueBegin;
        }
        // The Win32 reader drops an empty-named key that follows another empty-named key.
        bool dropped = nameEnd == begin && previousKey != nullptr && previousKey->name[0] == 0;
        text_[nameEnd] = 0;
        text_[end] = 0;
        if (dropped)
            continue;
        keys_[keyCount_] = Key{text_ + begin, value, line, nullptr, nullptr, 0, 0, 0, false, false};
        previousKey = &keys_[keyCount_++];
        ++sections_[sectionCount_ - 1].keyCount;
    }
    // The ANSI forms once the names are final: a NUL inside a line may have ended one early.
    utf16_ = IsUtf16Mark(reinterpret_cast<const unsigned char*>(bytes), length);
    return MakeAnsiForms(units);
}

}  // namespace profile
