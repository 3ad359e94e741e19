#include "lsp/framing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"

namespace joblist_tool {
namespace {

bool IsTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// Where the string that opens at `open` (its quote) closes: the next quote that no odd run of
// backslashes escapes; npos when none does.
size_t StringEnd(const std::string& text, size_t open) {
    for (size_t at = open + 1;;) {
        size_t quote = text.find('"', at);
        if (quote == std::string::npos)
            return quote;
        size_t backslashes = 0;
        while (quote - backslashes > open + 1 && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
        at = quote + 1;
    }
}

// The strings of a message's body at least kLongString long, as the places of their quotes;
// false when its arrays and objects nest deeper than the limit. Strings are passed over by the
// rules of JSON, so the count is exact for a text the parser takes, and the parser stops no
// deeper than counted in one it refuses.
bool FindLongStrings(const std::string& body, size_t limit,
                     std::vector<std::pair<size_t, size_t>>& found) {
    size_t depth = 0;
    for (size_t at = 0; at < body.size(); ++at) {
        char c = body[at];
        if (c == '"') {
            size_t close = StringEnd(body, at);
            if (close == std::string::npos)
                return true;  // the parse tells what is wrong
            if (close - at - 1 >= kLongString)
                found.emplace_back(at, close);
            at = close;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// The four hex digits at `at` (before `end`), or -1.
long Hex4(const std::string& body, size_t at, size_t end) {
    if (at > end || end - at < 4)
        return -1;
    long value = 0;
    for (size_t i = 0; i < 4; ++i) {
        int digit = text::HexDigitValue(body[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The length of the UTF-8 sequence at `at` (well formed, as Unicode's table 3-7 has it), or 0.
size_t Utf8Sequence(const unsigned char* s, size_t left) {
    unsigned char c = s[0];
    auto in = [&](size_t i, unsigned char low, unsigned char high) {
        return i < left && s[i] >= low && s[i] <= high;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        return in(1, low, high) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        return in(1, low, high) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

void AppendUtf8(std::string& out, long code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The string between the quotes at `open` and `close` decoded; false where it holds what the
// library's lexer would refuse or what this pass leaves to it (an escaped surrogate).
bool DecodeString(const std::string& body, size_t open, size_t close, std::string& out) {
    out.clear();
    out.reserve(close - open - 1);
    const auto* s = reinterpret_cast<const unsigned char*>(body.data());
    size_t at = open + 1;
    while (at < close) {
        size_t plain = at;
        while (plain < close && s[plain] >= 0x20 && s[plain] < 0x80 && s[plain] != '\\')
            ++plain;
        out.append(body, at, plain - at);
        at = plain;
        if (at == close)
            break;
        unsigned char c = s[at];
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            size_t length = Utf8Sequence(s + at, close - at);
            if (length == 0)
                return false;
            out.append(body, at, length);
            at += length;
            continue;
        }
        // A backslash: the escape after it.
        if (at + 1 >= close)
            return false;
        char escaped = body[at + 1];
        static const char kFrom[] = "\"\\/bfnrt";
        static const char kTo[] = "\"\\/\b\f\n\r\t";
        const char* simple = std::strchr(kFrom, escaped);
        if (escaped != '\0' && simple != nullptr) {
            out += kTo[simple - kFrom];
            at += 2;
            continue;
        }
        if (escaped != 'u')
            return false;
        long code = Hex4(body, at + 2, close);
        if (code < 0 || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        AppendUtf8(out, code);
        at += 6;
    }
    return true;
}

// Puts the decoded long strings in place of the values that stand for them (a NUL and their
// index, which no other string of the body can be: it holds no escaped NUL); false unless each
// stands exactly once, as a value.
bool PutBack(Json& value, std::vector<std::string>& decoded, std::vector<bool>& placed) {
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        if (text.empty() || text[0] != '\0')
            return true;
        size_t index = std::strtoul(text.c_str() + 1, nullptr, 10);
        if (index >= decoded.size() || placed[index])
            return false;
        placed[index] = true;
        text.swap(decoded[index]);
        return true;
    }
    if (value.is_object() || value.is_array()) {
        for (Json& member : value) {
            if (!PutBack(member, decoded, placed))
                return false;
        }
    }
    return true;
}

Incoming ParseWhole(const std::string& body) {
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded())
        return Incoming{Json(), "the message is not JSON"};
    return Incoming{std::move(message), ""};
}

}  // namespace

Incoming ParseMessage(const std::string& body) {
    std::vector<std::pair<size_t, size_t>> longStrings;
    if (!FindLongStrings(body, kMaxNesting, longStrings))
        return Incoming{Json(),
                        "the message nests deeper than " + std::to_string(kMaxNesting) + " levels"};
    if (longStrings.empty())
        return ParseWhole(body);
    // The rest of the body, each long string in it a stand-in. An escaped NUL of the rest's own
    // could look like a stand-in: such a body is parsed whole.
    std::string rest;
    std::vector<std::string> decoded(longStrings.size());
    size_t from = 0;
    auto keep = [&](size_t to) {
        std::string_view kept(body.data() + from, to - from);
        rest.append(kept);
        return kept.find("\\u0000") == std::string_view::npos;
    };
    for (size_t i = 0; i < longStrings.size(); ++i) {
        auto [open, close] = longStrings[i];
        if (!keep(open) || !DecodeString(body, open, close, decoded[i]))
            return ParseWhole(body);
        rest.append("\"\\u0000").append(std::to_string(i)).append("\"");
        from = close + 1;
    }
    if (!keep(body.size()))
        return ParseWhole(body);
    Json message = Json::parse(rest, nullptr, false);
    if (message.is_discarded())
        return ParseWhole(body);
    std::vector<bool> placed(decoded.size(), false);
    if (!PutBack(message, decoded, placed) ||
        std::find(placed.begin(), placed.end(), false) != placed.end())
        return ParseWhole(body);
    return Incoming{std::move(message), ""};
}

std::optional<size_t> ContentLength(const std::string& header, size_t maximum) {
    std::optional<size_t> length;
    for (size_t at = 0;;) {
        size_t end = header.find("\r\n", at);
        std::string field = header.substr(at, end == std::string::npos ? end : end - at);
        size_t colon = field.find(':');
        if (colon == 0 || colon == std::string::npos)
            return std::nullopt;
        std::string name = field.substr(0, colon);
        for (char& c : name) {
            if (!IsTokenCharacter(c))
                return std::nullopt;
            c = text::ToUpperAscii(c);
        }
        if (name == "CONTENT-LENGTH") {
            std::string text = field.substr(colon + 1);
            size_t first = text.find_first_not_of(" \t");
            size_t last = text.find_last_not_of(" \t");
            if (first == std::string::npos || last - first >= 12)
                return std::nullopt;
            size_t value = 0;
            for (char c : text.substr(first, last - first + 1)) {
                if (c < '0' || c > '9')
                    return std::nullopt;
                value = value * 10 + size_t(c - '0');
            }
            if (value > maximum || (length && *length != value))
                return std::nullopt;
            length = value;
        }
        if (end == std::string::npos)
            return length;
        at = end + 2;
    }
}

bool MessageReader::Waiting() {
    return ended_ || buffer_.find("\r\n\r\n", start_) != std::string::npos ||
           stream_.InputWaiting();
}

std::optional<Incoming> MessageReader::Next() {
    for (;;) {
        // Line ends between messages are passed over, as clients send them.
        while (start_ < buffer_.size() && (buffer_[start_] == '\r' || buffer_[start_] == '\n'))
            ++start_;
        size_t headerEnd = buffer_.find("\r\n\r\n", start_);
        if (headerEnd == std::string::npos) {
            if (buffer_.size() - start_ > kMaxHeader) {
                // No header ends here: skip to where one may start.
                size_t next = HeaderStart(start_ + 1, buffer_.size());
                Skip(next != std::string::npos ? next : buffer_.size() - kNameLength);
                if (std::optional<Incoming> fault = Fault(kStrayFault))
                    return fault;
                continue;
            }
            if (!Fill())
                return std::nullopt;
            continue;
        }
        std::optional<size_t> length =
            ContentLength(buffer_.substr(start_, headerEnd - start_), kMaxMessage);
        if (!length) {
            // Stray bytes in front of a header, or a bad header and its body, which follows.
            size_t next = HeaderStart(start_ + 1, headerEnd);
            Skip(next != std::string::npos ? next : headerEnd + 4);
            if (std::optional<Incoming> fault =
                    Fault(next != std::string::npos ? kStrayFault : kHeaderFault))
                return fault;
            continue;
        }
        Skip(headerEnd + 4);
        while (buffer_.size() - start_ < *length) {
            if (!Fill())
                return std::nullopt;
        }
        std::string body = buffer_.substr(start_, *length);
        Skip(start_ + *length);
        resynchronising_ = false;
        return ParseMessage(body);
    }
}

size_t MessageReader::HeaderStart(size_t from, size_t to) const {
    static const char kName[] = "CONTENT-LENGTH:";
    for (size_t at = from; at + kNameLength <= to; ++at) {
        size_t i = 0;
        while (i < kNameLength && text::ToUpperAscii(buffer_[at + i]) == kName[i])
            ++i;
        if (i == kNameLength)
            return at;
    }
    return std::string::npos;
}

std::optional<Incoming> MessageReader::Fault(const char* text) {
    if (resynchronising_)
        return std::nullopt;
    resynchronising_ = true;
    return Incoming{Json(), text};
}

void MessageReader::Skip(size_t to) {
    start_ = std::max(start_, std::min(to, buffer_.size()));
    if (start_ > kMaxHeader && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

bool MessageReader::Fill() {
    if (ended_)
        return false;
    char block[65536];
    size_t got = stream_.Read(block, sizeof block);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    buffer_.append(block, got);
    return true;
}

std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace joblist_tool
