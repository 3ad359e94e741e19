// JSON of the command: every document (--json, SARIF, the language server's messages) is a
// nlohmann::ordered_json value, written by JsonText, so that keys keep the order they were added
// in and the output is one line that tools can read.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace joblist_tool {

using Json = nlohmann::ordered_json;

// The Unicode character of a Windows-1252 byte, the code page of the panel's texts.
char32_t Windows1252CodePoint(unsigned char byte);
// Appends the character (below U+10000) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// An 8-bit text taken as Windows-1252, in UTF-8: the form every JSON string value holds.
std::string Utf8FromWindows1252(const std::string& text);

// The compact text of a value: no spaces, keys in order; in strings '"', '\\', line feed and
// tab escaped by a backslash, the other controls and DEL as \uXXXX, the rest as it is.
std::string JsonText(const Json& value);

// An object built key by key, its texts converted from Windows-1252.
class JsonObject {
  public:
    JsonObject& Add(const std::string& key, const std::string& text);
    JsonObject& Add(const std::string& key, const char* text);
    JsonObject& AddNumber(const std::string& key, long long number);
    JsonObject& AddBool(const std::string& key, bool value);
    JsonObject& AddNull(const std::string& key);
    JsonObject& Add(const std::string& key, const std::vector<std::string>& texts);
    JsonObject& Add(const std::string& key, const JsonObject& object);
    JsonObject& Add(const std::string& key, const std::vector<JsonObject>& objects);
    const Json& Value() const { return value_; }
    std::string Text() const { return JsonText(value_); }

  private:
    Json value_ = Json::object();
};

// The top-level object of every --json output: the schema version, then the command.
JsonObject JsonReport(const std::string& command);

}  // namespace joblist_tool
