// JSON text for --json output, SARIF and the language server.
#include "support/json.h"

#include <cstdio>

#include "support/code_page.h"

namespace joblist_tool {

namespace {

bool NeedsEscape(unsigned char c) {
    // The byte is taken unsigned: as a negative char, every byte of a multi-byte UTF-8 character
    // would fall below 0x20 and be escaped.
    return c == '"' || c == '\\' || c < 0x20 || c == 0x7F;
}

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t at = 0; at < text.size(); ++at) {
        // Most of a text is written as it is: a run at a time.
        size_t plain = at;
        while (plain < text.size() && !NeedsEscape(static_cast<unsigned char>(text[plain])))
            ++plain;
        out.append(text, at, plain - at);
        if (plain == text.size())
            break;
        // `at` now stands on the character to escape and the loop's step passes it: in a"b the run
        // "a" is written, then the escaped quote, then the run from index 2.
        at = plain;
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {  // another control, or DEL
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
        }
    }
    out += '"';
}

// Calls itself for members and elements, so the stack grows with the nesting of the value.
void AppendValue(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first)
                    out += ',';
                first = false;
                AppendString(out, key);
                out += ':';
                AppendValue(out, member);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < value.size(); ++i) {
                if (i > 0)
                    out += ',';
                AppendValue(out, value[i]);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            // Strings are kept away from dump(), which by default throws on invalid UTF-8; here
            // such bytes go out unchanged.
            AppendString(out, value.get_ref<const std::string&>());
            break;
        default:  // numbers, booleans and null as the library writes them
            out += value.dump();
            break;
    }
}

}  // namespace

std::string JsonText(const Json& value) {
    std::string text;
    AppendValue(text, value);
    return text;
}

// Runs before each key and value to place the comma. A key takes the comma for its pair and sets
// afterKey_, so the value after it gets none: Object, Key a, Number 1, Key b, Number 2, End give
// {"a":1,"b":2}. Outside any object or array nothing is put between values.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (!open_.back().empty)
            text_ += ',';
        open_.back().empty = false;
    }
}

JsonWriter& JsonWriter::Object() {
    BeforeValue();
    text_ += '{';
    open_.push_back(Level{'}', true});
    return *this;
}

JsonWriter& JsonWriter::Array() {
    BeforeValue();
    text_ += '[';
    open_.push_back(Level{']', true});
    return *this;
}

JsonWriter& JsonWriter::End() {
    // Needs an open object or array, as back() of an empty vector is undefined.
    text_ += open_.back().closer;
    open_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(const char* key) {
    BeforeValue();
    text_.append("\"").append(key).append("\":");  // a name of the protocol, nothing to escape
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(const std::string& text) {
    BeforeValue();
    AppendString(text_, text);
    return *this;
}

JsonWriter& JsonWriter::Number(long long number) {
    BeforeValue();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::Raw(const std::string& text) {
    BeforeValue();
    // The text goes in unchecked and counts as one value, so it must be exactly one complete JSON
    // value.
    text_ += text;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::string& text) {
    // A key added again replaces the value but keeps its first place in the order.
    value_[Utf8FromWindows1252(key)] = Utf8FromWindows1252(text);
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const char* text) {
    // The text must not be null, which std::string cannot be built from; AddNull writes a JSON
    // null.
    return Add(key, std::string(text));
}

JsonObject& JsonObject::AddNumber(const std::string& key, long long number) {
    value_[Utf8FromWindows1252(key)] = number;
    return *this;
}

JsonObject& JsonObject::AddBool(const std::string& key, bool value) {
    value_[Utf8FromWindows1252(key)] = value;
    return *this;
}

JsonObject& JsonObject::AddNull(const std::string& key) {
    value_[Utf8FromWindows1252(key)] = nullptr;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<std::string>& texts) {
    // Started as an array so that an empty list becomes [] and not null.
    Json array = Json::array();
    for (const std::string& text : texts)
        array.push_back(Utf8FromWindows1252(text));
    value_[Utf8FromWindows1252(key)] = std::move(array);
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const JsonObject& object) {
    // The object is copied with its texts already in UTF-8; converting them again would garble
    // every character beyond ASCII. Later additions to `object` do not show here.
    value_[Utf8FromWindows1252(key)] = object.value_;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<JsonObject>& objects) {
    Json array = Json::array();
    for (const JsonObject& object : objects)
        array.push_back(object.value_);
    value_[Utf8FromWindows1252(key)] = std::move(array);
    return *this;
}

}  // namespace joblist_tool
