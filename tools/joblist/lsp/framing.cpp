#include "lsp/framing.h"

#include "common/text.h"

namespace joblist_tool {
namespace {

bool IsTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

// Strings are passed over by the rules of JSON, so the count is exact for a text the parser takes,
// and the parser stops no deeper than counted in one it refuses.
bool NestsWithin(const std::string& text, size_t limit) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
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
        if (!NestsWithin(body, kMaxNesting))
            return Incoming{
                Json(), "the message nests deeper than " + std::to_string(kMaxNesting) + " levels"};
        Json message = Json::parse(body, nullptr, false);
        if (message.is_discarded())
            return Incoming{Json(), "the message is not JSON"};
        return Incoming{std::move(message), ""};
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
