// A small reader of profile files (sections of key=value lines), following the rules of the
// panel's profile functions, so the tool can show what the library read at start-up.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace joblist_tool {

class IniFile {
  public:
    // Nothing when the file cannot be read; the library then takes every default too.
    static std::optional<IniFile> Load(const std::string& path);
    static IniFile Parse(const std::string& content);

    // The value of the key in the first section of that name (names compared without regard to
    // case), or the default when the section or key is missing.
    std::string Value(const std::string& section, const std::string& key,
                      const std::string& defaultValue) const;
    // GetPrivateProfileInt: the leading decimal number of the value, or the default when the key
    // is missing or empty.
    long IntValue(const std::string& section, const std::string& key, long defaultValue) const;
    // Section names in file order.
    std::vector<std::string> Sections() const;
    // Key names of the section in file order.
    std::vector<std::string> Keys(const std::string& section) const;

  private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Section* FindSection(const std::string& name) const;

    std::vector<Section> sections_;
};

// The file of that name in the folder, an exact match first, else one that differs only in the
// case of its letters, as the platform's reader finds profile files.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

bool EqualsIgnoreCase(const std::string& a, const std::string& b);
std::string ToUpperAscii(std::string text);
// The text, cut to at most `limit` characters: the library keeps fixed-width fields.
std::string CutTo(const std::string& text, size_t limit);

}  // namespace joblist_tool
