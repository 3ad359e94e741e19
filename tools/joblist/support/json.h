// JSON of the command: every document (--json, SARIF, the language server's messages) is a
// nlohmann::ordered_json value, written by JsonText, so that keys keep the order they were added
// in and the output is one line that tools can read.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace joblist_tool {

using Json = nlohmann::ordered_json;

// The compact text of a value: no spaces, keys in order; in strings '"', '\\', line feed and
// tab escaped by a backslash, the other controls and DEL as \uXXXX, the rest as it is.
std::string JsonText(const Json& value);

// JSON text written a value at a time, as JsonText writes it, for a document too large to be built
// as values first (the server's diagnostics of a long job list). Keys and texts are UTF-8; the
// writer places the commas and colons.
class JsonWriter {
  public:
    JsonWriter& Object();
    JsonWriter& Array();
    JsonWriter& End();                 // of the innermost object or array
    JsonWriter& Key(const char* key);  // a name of the protocol: letters only
    JsonWriter& String(const std::string& text);
    JsonWriter& Number(long long number);
    // A value already written as JSON text.
    JsonWriter& Raw(const std::string& text);
    const std::string& Text() const { return text_; }
    // Room for a text of about that many bytes, made once (a long document's is megabytes).
    void Reserve(size_t bytes) { text_.reserve(bytes); }
    // The text, given away rather than copied.
    std::string TakeText() { return std::move(text_); }

  private:
    void BeforeValue();

    struct Level {
        char closer;  // '}' or ']'
        bool empty;   // nothing in it yet
    };
    std::string text_;
    std::vector<Level> open_;  // the objects and arrays not yet ended, innermost last
    bool afterKey_ = false;
};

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

}  // namespace joblist_tool
