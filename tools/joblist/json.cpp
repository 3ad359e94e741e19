// JSON text for --json output.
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

}  // namespace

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

char32_t Windows1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            json += escaped;
        } else {
            AppendUtf8(json, Windows1252CodePoint(c));
        }
    }
    return json + "\"";
}

JsonObject JsonReport(const std::string& command) {
    JsonObject report;
    report.AddNumber("schemaVersion", kJsonSchemaVersion).Add("command", command);
    return report;
}

JsonObject& JsonObject::AddRaw(const std::string& key, const std::string& json) {
    if (!body_.empty())
        body_ += ",";
    body_ += JsonString(key) + ":" + json;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::string& text) {
    return AddRaw(key, JsonString(text));
}

JsonObject& JsonObject::Add(const std::string& key, const char* text) {
    return AddRaw(key, JsonString(text));
}

JsonObject& JsonObject::AddNumber(const std::string& key, long long number) {
    return AddRaw(key, std::to_string(number));
}

JsonObject& JsonObject::AddBool(const std::string& key, bool value) {
    return AddRaw(key, value ? "true" : "false");
}

JsonObject& JsonObject::AddNull(const std::string& key) {
    return AddRaw(key, "null");
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<std::string>& texts) {
    std::string json = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        json += (i == 0 ? "" : ",") + JsonString(texts[i]);
    return AddRaw(key, json + "]");
}

JsonObject& JsonObject::Add(const std::string& key, const JsonObject& object) {
    return AddRaw(key, object.Text());
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<JsonObject>& objects) {
    std::string json = "[";
    for (size_t i = 0; i < objects.size(); ++i)
        json += (i == 0 ? "" : ",") + objects[i].Text();
    return AddRaw(key, json + "]");
}

}  // namespace joblist_tool
