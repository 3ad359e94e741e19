// Profile-file reading for the tool: lines end at CR or LF; sections and keys are found without
// regard to case; blanks around names and values are dropped and one pair of enclosing quotes is
// removed. Lines starting with ';' are skipped: the platform's reader keeps them as keys, but no
// read of the library names such a key.
#include "ini_file.h"

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace joblist_tool {
namespace {

// Works without the locale: bytes outside a to z, accented letters included, come back unchanged
// and so compare by exact value.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The range covers tab, line feed, vertical tab, form feed and carriage return. 0x1A is the old
// DOS end-of-file mark; counting it as blank makes a last line that holds nothing else empty, and
// Parse skips it.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A;
}

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    // For text of blanks alone begin has reached end, so this yields an empty string.
    return text.substr(begin, end - begin);
}

// Both ends must carry the same quote character, and the size test keeps a lone quote from serving
// as its own partner. Parse trims before calling this, so blanks inside the quotes survive.
std::string Unquote(const std::string& value) {
    if (value.size() < 2)
        return value;
    char first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first)
        return value.substr(1, value.size() - 2);
    return value;
}

// CR and LF each end a line, so "a\r\nb" gives "a", "" and "b". The extra empty line is harmless
// because Parse skips empty ones.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : content) {
        if (c != '\r' && c != '\n') {
            current.push_back(c);
            continue;
        }
        lines.push_back(current);
        current.clear();
    }
    // The text after the last line end counts as a line too, so a file without a final line break
    // loses nothing.
    lines.push_back(current);
    return lines;
}

// Letters count up to 35 whatever the base; ParseProfileNumber compares the result with its base
// to find where the number ends.
int DigitOf(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

// GetPrivateProfileInt's reading of a number: blanks skipped, one sign, a lower-case base prefix
// "0x", "0o" or "0b", digits up to the first other character, modulo 2^32.
uint32_t ParseProfileNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    uint32_t base = 10;
    // The prefix test needs a character after the 0. An upper-case "0X10" stays in base 10 and
    // reads as 0, since X is no decimal digit.
    if (i + 1 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'o' || text[i + 1] == 'b')) {
        base = text[i + 1] == 'x' ? 16 : text[i + 1] == 'o' ? 8 : 2;
        i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size() && DigitOf(text[i]) >= 0 && uint32_t(DigitOf(text[i])) < base; ++i)
        value = value * base + uint32_t(DigitOf(text[i]));
    // Unsigned negation wraps: "-1" gives 4294967295, which IntValue turns back into -1.
    return negative ? 0u - value : value;
}

}  // namespace

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

std::string ToUpperAscii(std::string text) {
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

std::string CutTo(const std::string& text, size_t limit) {
    return text.size() <= limit ? text : text.substr(0, limit);
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name;
    // The test is opening the file for reading, so a file that exists but cannot be opened also
    // leads to the folder search.
    if (std::ifstream(exact))
        return exact;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return exact;
    // Without a match the exact path is returned, so the result is a usable path but no proof that
    // the file exists. If several names differ only in case, the first one readdir delivers wins.
    std::string found = exact;
    while (dirent* entry = readdir(directory)) {
        if (EqualsIgnoreCase(entry->d_name, name)) {
            found = folder + "/" + entry->d_name;
            break;
        }
    }
    closedir(directory);
    return found;
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // An empty file gives an IniFile without sections, not nullopt, which is kept for a file that
    // does not open.
    std::ostringstream content;
    content << file.rdbuf();
    return Parse(content.str());
}

// Repeated headers are not merged: each opens a new section, and later keys go to the newest one.
IniFile IniFile::Parse(const std::string& content) {
    IniFile ini;
    for (const std::string& line : SplitLines(content)) {
        std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        // The last bracket closes the name, so "[a]b]" names the section "a]b" and text after that
        // bracket is dropped. A line with an opening bracket but no closing one is read as a key.
        size_t close = text.rfind(']');
        if (text[0] == '[' && close != std::string::npos) {
            ini.sections_.push_back(Section{Trim(text.substr(1, close - 1)), {}});
            continue;
        }
        if (ini.sections_.empty())
            ini.sections_.push_back(Section{"", {}});  // keys before the first header
        // The first equals sign splits the line: "a=b=c" has the key "a" and the value "b=c".
        // Without one, find gives npos and the whole line becomes a key with an empty value.
        size_t equals = text.find('=');
        std::string key = Trim(text.substr(0, equals));
        std::string value =
            equals == std::string::npos ? "" : Unquote(Trim(text.substr(equals + 1)));
        ini.sections_.back().entries.emplace_back(key, value);
    }
    return ini;
}

// The pointer leads into sections_, so it holds only while this object lives and its sections stay
// unchanged.
const IniFile::Section* IniFile::FindSection(const std::string& name) const {
    for (const Section& section : sections_) {
        if (EqualsIgnoreCase(section.name, name))
            return &section;
    }
    return nullptr;
}

// Of duplicate keys the first wins. A key present with an empty value returns that empty value,
// not the default.
std::string IniFile::Value(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const {
    const Section* found = FindSection(section);
    if (found == nullptr)
        return defaultValue;
    for (const auto& [entryKey, value] : found->entries) {
        if (EqualsIgnoreCase(entryKey, key))
            return value;
    }
    return defaultValue;
}

long IniFile::IntValue(const std::string& section, const std::string& key,
                       long defaultValue) const {
    std::string value = Value(section, key, "");
    if (value.empty())
        return defaultValue;
    // The cast to 32 bits comes before the widening to long, so "4294967295" is -1 even where long
    // has 64 bits. A value without leading digits, such as "abc", gives 0 rather than the default.
    return static_cast<int32_t>(ParseProfileNumber(value));
}

// A repeated section is listed each time it occurs, though Value and Keys reach only the first of
// that name.
std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

// A missing section and one without keys both give an empty list; duplicate keys are all listed.
std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    const Section* found = FindSection(section);
    if (found == nullptr)
        return keys;
    for (const auto& entry : found->entries)
        keys.push_back(entry.first);
    return keys;
}

}  // namespace joblist_tool
