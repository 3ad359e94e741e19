// JSON text for --json output.
#include "json.h"

#include <cstdio>

namespace joblist_tool {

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
        } else if (c < 0x20 || c > 0x7E) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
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
