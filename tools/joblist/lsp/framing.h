// The language server's messages on its byte stream: Content-Length framing, as LSP has it, read
// from any stream (channel.h), each message parsed as JSON, refused when it nests too deep.
#pragma once

#include <optional>
#include <string>

#include "lsp/channel.h"
#include "support/json.h"

namespace joblist_tool {

// One message read: its JSON, or why it is none.
struct Incoming {
    Json message;
    std::string fault;  // a message that cannot be parsed: answered -32700
};

// JSON nested deeper than this is refused before it is parsed: the JSON library copies and
// compares values recursively, so a message nested 100,000 deep would end the server, and no
// message of the protocol nests more than a few levels.
constexpr size_t kMaxNesting = 64;

// Strings of a message at least this long (a document's text) are decoded apart from the rest.
constexpr size_t kLongString = 4096;

// One message's body parsed: its JSON, or why it is none (nesting deeper than kMaxNesting, or no
// JSON). The JSON library's lexer takes some 60 instructions a character of a string; a message's
// bulk is the text of a document, so each string of at least kLongString bytes is decoded by a
// pass of its own and the library parses the rest. The value is the library's own parse of the
// whole body in every case: where the pass meets anything it does not take as the library does
// (an escape of a surrogate, a byte that is no UTF-8, a long string as a key), the library parses
// the whole body itself.
Incoming ParseMessage(const std::string& body);

// The Content-Length of a header of "Name: value" lines (without the blank line that ends it);
// nothing when a line is not a field, or the length is missing, not a number, too large, or
// given twice otherwise.
std::optional<size_t> ContentLength(const std::string& header, size_t maximum);

// Content-Length framing over the stream. After a frame that cannot be read (a header without a
// valid Content-Length, or bytes that are no header, such as stray bytes after a body) the
// reader skips to the next "Content-Length:", which no JSON string can hold before a raw line
// end, and answers the whole skip once.
class MessageReader {
  public:
    explicit MessageReader(LspStream& stream) : stream_(stream) {}

    // Whether a message (or the end) can be read without waiting.
    bool Waiting();
    // The next message, waiting for it; nothing at the end of the input.
    std::optional<Incoming> Next();

  private:
    static constexpr size_t kMaxMessage = size_t(1) << 30;
    static constexpr size_t kMaxHeader = 65536;
    static constexpr size_t kNameLength = 15;  // "content-length:"
    static constexpr const char* kHeaderFault = "a message without a valid Content-Length header";
    static constexpr const char* kStrayFault =
        "bytes that are no message, skipped to the next header";

    // Where "content-length:" starts in [from, to), without regard to case.
    size_t HeaderStart(size_t from, size_t to) const;
    // The first fault of a skip is answered; the rest of it is passed over.
    std::optional<Incoming> Fault(const char* text);
    // Drops the bytes before `to`; the buffer is compacted once most of it is dropped.
    void Skip(size_t to);
    bool Fill();

    LspStream& stream_;
    std::string buffer_;
    size_t start_ = 0;  // the first byte not yet read
    bool ended_ = false;
    bool resynchronising_ = false;
};

// The frame of one message: its header and its body.
std::string Framed(const std::string& body);

}  // namespace joblist_tool
