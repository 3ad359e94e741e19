// JSON text for --json output, SARIF and the language server.
#include "json.h"

#include "options.h"

#include <cstdio>

namespace joblist_tool {

namespace {

// Windows-1252 from 0x80 to 0x9F. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows itself converts them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Copies bytes from 0x80 up unchanged, so the text must already be UTF-8; JsonObject sees to that
// when a value is added.
void AppendString(std::string& out, const std::string& text) {
    out += '"';
    // The unsigned type matters: where char is signed, a byte such as 0xC3 would be negative, pass
    // the test for c < 0x20 and be escaped as a control.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Calls itself for members and elements, so the stack depth follows the nesting of the value. Each
// comma is written before an entry other than the first, which leaves empty objects and arrays as
// {} and [].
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
            AppendString(out, value.get_ref<const std::string&>());
            break;
        default:  // numbers, booleans and null as the library writes them
            out += value.dump();
            break;
    }
}

}  // namespace

// Spreads the bits over one, two or three bytes, each byte after the first carrying six. 0xE4
// gives C3 A4, and 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Only 0x80 to 0x9F need the table, 0x80 being its entry 0, or 0x20AC. Every other byte has the
// same number in Unicode.
char32_t Windows1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

// Must be applied once only: a text already in UTF-8 would have each of its bytes above 0x7F
// encoded again, so that C3 A4 would grow to four bytes.
std::string Utf8FromWindows1252(const std::string& text) {
    std::string utf8;
    // A lower bound: ASCII keeps its length, other bytes grow to two or three.
    utf8.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(utf8, Windows1252CodePoint(c));
    return utf8;
}

std::string JsonText(const Json& value) {
    std::string text;
    AppendValue(text, value);
    return text;
}

JsonObject JsonReport(const std::string& command) {
    JsonObject report;
    report.AddNumber("schemaVersion", kJsonSchemaVersion).Add("command", command);
    return report;
}

// The key is converted like the text. Adding a key that is already there replaces its value and
// leaves it in its old place in the order. Returning the object lets calls be chained.
JsonObject& JsonObject::Add(const std::string& key, const std::string& text) {
    value_[Utf8FromWindows1252(key)] = Utf8FromWindows1252(text);
    return *this;
}

// The text must not be null, since a std::string is built from it.
JsonObject& JsonObject::Add(const std::string& key, const char* text) {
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
    // Started as an array explicitly, so that an empty list is written as [] and not as null.
    Json array = Json::array();
    for (const std::string& text : texts)
        array.push_back(Utf8FromWindows1252(text));
    value_[Utf8FromWindows1252(key)] = std::move(array);
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const JsonObject& object) {
    // Stores a copy; later changes to the given object do not show up here.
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
