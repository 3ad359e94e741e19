#include "host/service_words.h"

#include "host/com_values.h"

namespace joblist_tool {
namespace {

constexpr const char* kMoniker = "@RXVar.Var2";

// "0x4201": the flags as the trace writes them, made without printf as a check asks once a line.
void AppendHex(std::string& out, LONG value) {
    static const char kDigits[] = "0123456789ABCDEF";
    char buffer[2 + 2 * sizeof(LONG)];
    char* end = buffer + sizeof buffer;
    char* at = end;
    unsigned long bits = static_cast<unsigned long>(static_cast<unsigned>(value));
    do {
        *--at = kDigits[bits & 0xF];
        bits >>= 4;
    } while (bits != 0);
    *--at = 'x';
    *--at = '0';
    out.append(at, end);
}

void Append(std::string& out, const std::string& text) {
    out += text;
}

void Append(std::string& out, const OLECHAR* text) {
    AppendNarrow(out, text);
}

template <typename Text>
void WriteFileQuestion(std::string& out, const char* operation, const Text& address,
                       const Text& pattern, LONG flags) {
    out.assign(operation).append(" ");
    Append(out, address);
    out += ' ';
    Append(out, pattern);
    out.append(" flags ");
    AppendHex(out, flags);
}

}  // namespace

void FileQuestion(std::string& out, const char* operation, const std::string& address,
                  const std::string& pattern, LONG flags) {
    WriteFileQuestion(out, operation, address, pattern, flags);
}

void FileQuestion(std::string& out, const char* operation, const OLECHAR* address,
                  const OLECHAR* pattern, LONG flags) {
    WriteFileQuestion(out, operation, address, pattern, flags);
}

std::string FileAnswer(long found) {
    return std::to_string(found) + " found";
}

std::string NcMoniker(const std::string& nc) {
    return nc.empty() ? kMoniker : std::string(kMoniker) + ":" + nc;
}

std::string NcReadQuestion(const std::string& nc, const std::string& path) {
    return "ReadVariables " + nc + " " + path;
}

std::string NcReadAnswer(std::optional<long> value) {
    return value ? std::to_string(*value) + ", quality " + std::to_string(kGoodQuality)
                 : "not given, quality " + std::to_string(kBadQuality);
}

std::string NcBindQuestion(const std::string& nc) {
    return "bind of " + NcMoniker(nc);
}

}  // namespace joblist_tool
