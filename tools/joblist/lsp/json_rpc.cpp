/*
 * Reads members out of messages whose shape is not known yet. Two ways of failing run side by
 * side: a missing member gives null, an empty string or 0, while a number of the wrong kind throws
 * InvalidParams.
 */
#include "lsp/json_rpc.h"

namespace joblist_tool {

const Json* Member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    // Points into `object`, so it holds only while that value lives unchanged.
    return found == object.end() ? nullptr : &*found;
}

std::string StringMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : "";
}

size_t PositionNumber(const Json& value) {
    // The JSON parser keeps whole numbers from 0 on as unsigned, so -1 and 1.5 are both refused
    // here.
    if (!value.is_number_unsigned())
        throw InvalidParams("a line or character is a whole number from 0 on, not " + value.dump());
    return value.get<size_t>();
}

long long VersionOf(const Json& item) {
    const Json* version = Member(item, "version");
    if (version == nullptr)
        return 0;
    if (!version->is_number_integer())
        throw InvalidParams("a version is a whole number, not " + version->dump());
    return version->get<long long>();
}

std::string DocumentUri(const Json& params) {
    const Json* item = Member(params, "textDocument");
    return item != nullptr ? StringMember(*item, "uri") : "";
}

Json RangeOf(size_t line, size_t start, size_t end) {
    return Json{{"start", Json{{"line", line}, {"character", start}}},
                {"end", Json{{"line", line}, {"character", end}}}};
}

}  // namespace joblist_tool
