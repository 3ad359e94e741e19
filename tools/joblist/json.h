// A minimal JSON writer for --json: objects, arrays, strings, numbers and booleans, written in
// order, so the output is one line that tools can read.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// Texts are taken as Latin-1 (the library's 8-bit text); bytes above 0x7F become \u00XX.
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
    std::string Text() const { return "{" + body_ + "}"; }

  private:
    JsonObject& AddRaw(const std::string& key, const std::string& json);
    std::string body_;
};

}  // namespace joblist_tool
