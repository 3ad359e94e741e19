// The core's profile reader: the parser of a profile file's bytes and the reads with the Win32
// contract of GetPrivateProfileStringA / GetPrivateProfileIntA on a parsed file. Both builds use
// it; profile_files.h finds and keeps the files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace profile {

// The white space that lines, names and asked-for names are trimmed of: ASCII white space and ^Z
// (0x1A), nothing beyond ASCII (a no-break space stays).
inline bool IsProfileSpace(char16_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A;
}

// One profile file as the reader keeps it: UTF-16 text split into sections and keys, both in
// file order, duplicates included, and beside it the text's ANSI form that the reads answer
// from, unit for byte, so that no request is converted to UTF-16 nor an answer back. Owns its
// storage.
class ParsedProfile {
  public:
    struct Key {
        const char16_t* name;
        const char16_t* value;  // null for a line without '='
        uint32_t line;          // its line in the file, from 1
        // The ANSI forms, the bytes an ANSI read hands back (valueAnsi null with value).
        const char* nameAnsi;
        const char* valueAnsi;
        uint32_t nameLength;  // units, which are bytes of the ANSI form
        uint32_t valueLength;
        uint32_t nameHash;  // text::HashFoldedUnits of nameAnsi
        bool nameAsked;     // an ANSI request can name it: each unit is one of a byte
        bool valueQuoted;   // in a pair of matching quotes, judged on the UTF-16 text
    };
    struct Section {
        const char16_t* name;
        uint32_t firstKey;
        uint32_t keyCount;
        uint32_t line;  // the line of its header; 0 for the keys before the first header
        const char* nameAnsi;
        uint32_t nameLength;
        uint32_t nameHash;  // a look-up passes over most sections at once
        bool nameAsked;
    };

    constexpr ParsedProfile() = default;
    ParsedProfile(const ParsedProfile&) = delete;
    ParsedProfile& operator=(const ParsedProfile&) = delete;
    ParsedProfile(ParsedProfile&& other) noexcept { *this = static_cast<ParsedProfile&&>(other); }
    ParsedProfile& operator=(ParsedProfile&& other) noexcept;
    ~ParsedProfile() { Clear(); }

    // Parses the whole content of a profile file, replacing what this held. A UTF-8 or UTF-16
    // byte-order mark selects that encoding, else the bytes are in the ANSI code page. Lines end
    // at CR, LF or CR LF. False only when memory runs out (this is then empty).
    bool Parse(const char* bytes, size_t length);
    void Clear();

    uint32_t SectionCount() const { return sectionCount_; }
    const Section& SectionAt(uint32_t index) const { return sections_[index]; }
    const Key& KeyAt(uint32_t index) const { return keys_[index]; }
    // False when the ANSI code page does not give one byte per unit both ways: the reads would
    // not answer as the system does (never natively, where it is Windows-1252).
    bool AnsiExact() const { return ansiExact_; }
    // Whether the file began with a UTF-16 byte-order mark.
    bool Utf16() const { return utf16_; }
    // The first section whose name an ANSI request of these bytes names (hash: the folded hash
    // of the bytes), found through a table of the sections' hashes; null when there is none.
    const Section* FirstSectionNamed(const char* name, size_t length, uint32_t hash) const;

  private:
    bool MakeAnsiForms(size_t units);
    bool MakeSectionTable();

    char16_t* text_ = nullptr;
    char* ansi_ = nullptr;
    Section* sections_ = nullptr;
    Key* keys_ = nullptr;
    uint32_t* sectionSlots_ = nullptr;  // open addressing by nameHash: index + 1, 0 when free
    uint32_t slotMask_ = 0;
    uint32_t sectionCount_ = 0;
    uint32_t keyCount_ = 0;
    bool ansiExact_ = false;
    bool utf16_ = false;
};

// The ANSI code page as the reader needs it: the UTF-16 unit of each byte, and whether bytes and
// units map one to one (ASCII as itself, every other byte to its own unit beyond ASCII and back).
struct AnsiCodePage {
    char16_t unitOf[256];
    bool oneToOne;
};
const AnsiCodePage& CodePage();

// GetPrivateProfileStringA on a parsed file; a null profile stands for a file whose folder does
// not exist (the value form then copies the default without removing quotes). Never writes at or
// past buffer[size].
uint32_t ReadProfileString(const ParsedProfile* profile, const char* section, const char* key,
                           const char* defaultValue, char* buffer, uint32_t size);

// GetPrivateProfileIntA on a parsed file (null as above).
uint32_t ReadProfileInt(const ParsedProfile* profile, const char* section, const char* key,
                        int32_t defaultValue);

// The line of the entry that a read of section/key (key null: the section's header) consults,
// the same first-of-its-name that the reads take; 0 when there is none.
uint32_t EntryLine(const ParsedProfile* profile, const char* section, const char* key);

}  // namespace profile
