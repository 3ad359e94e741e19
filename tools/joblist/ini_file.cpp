// Profile-file reading for the tool: sections and keys without regard to case, blanks around
// names and values dropped, one pair of enclosing quotes removed, lines starting with ';' ignored.
#include "ini_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace joblist_tool {
namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Unquote(const std::string& value) {
    if (value.size() < 2)
        return value;
    char first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first)
        return value.substr(1, value.size() - 2);
    return value;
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

std::optional<IniFile> IniFile::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return Parse(content.str());
}

IniFile IniFile::Parse(const std::string& content) {
    IniFile ini;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            std::string name =
                close == std::string::npos ? text.substr(1) : text.substr(1, close - 1);
            ini.sections_.push_back(Section{Trim(name), {}});
            continue;
        }
        if (ini.sections_.empty())
            continue;  // keys before the first section belong to none
        size_t equals = text.find('=');
        std::string key = Trim(text.substr(0, equals));
        std::string value =
            equals == std::string::npos ? "" : Unquote(Trim(text.substr(equals + 1)));
        ini.sections_.back().entries.emplace_back(key, value);
    }
    return ini;
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const {
    for (const Section& section : sections_) {
        if (EqualsIgnoreCase(section.name, name))
            return &section;
    }
    return nullptr;
}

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
    return std::strtol(value.c_str(), nullptr, 10);
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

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
