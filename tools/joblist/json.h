// A minimal JSON writer for --json: objects, arrays, strings, numbers and booleans, written in
// order, so the output is one line that tools can read.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// The Unicode character of a Windows-1252 byte, the code page of the panel's texts.
char32_t Windows1252CodePoint(unsigned char byte);
// Appends the character (below U+10000) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// A JSON string of an 8-bit text taken as Windows-1252, written in UTF-8; control characters
// are escaped.
std::string JsonString(const std::string& text);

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
    // A value already written as JSON.
    JsonObject& AddRaw(const std::string& key, const std::string& json);
    std::string Text() const { return "{" + body_ + "}"; }

  private:
    std::string body_;
};

// The top-level object of every --json output: the schema version, then the command.
JsonObject JsonReport(const std::string& command);

}  // namespace joblist_tool
