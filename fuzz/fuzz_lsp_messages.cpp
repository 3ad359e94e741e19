// The language server's message loop (joblist lsp, tools/joblist/lsp/server.cpp) over fuzzed
// input: the framing, the JSON, and the requests and notifications it carries, each answered by
// the server's own code.
//
// Input: the bytes a client sends, as they are. They reach the server in pieces of 1 to 97
// bytes, so that headers and bodies are cut at every place. The server runs on a panel
// directory that does not exist, so no library is loaded: every document gets the set-up's
// diagnostic, while framing, parsing, dispatch and the requests that need no library
// (completion, definition, code actions, semantic tokens) run on the fuzzed texts.
//
// Checks: the server ends with 0 or 1 (exit, or the end of the input), and everything it
// writes is framed: a Content-Length header and exactly that many bytes of one JSON-RPC object.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "host/invocation.h"
#include "lsp/server.h"
#include "support/json.h"

namespace {

using joblist_tool::Json;

class FuzzedStream : public joblist_tool::LspStream {
  public:
    FuzzedStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Read(char* buffer, size_t capacity) override {
        size_t piece = std::min({capacity, size_ - at_, size_t(1) + (at_ * 31 + size_) % 97});
        memcpy(buffer, data_ + at_, piece);
        at_ += piece;
        return piece;
    }

    bool InputWaiting() const override { return at_ < size_; }

    // Each answer is checked as it is written, so that memory stays small.
    bool Write(const std::string& bytes) override {
        static const std::string kHeader = "Content-Length: ";
        FUZZ_CHECK(bytes.compare(0, kHeader.size(), kHeader) == 0);
        size_t end = bytes.find("\r\n\r\n");
        FUZZ_CHECK(end != std::string::npos);
        std::string length = bytes.substr(kHeader.size(), end - kHeader.size());
        FUZZ_CHECK(!length.empty() && length.find_first_not_of("0123456789") == std::string::npos);
        FUZZ_CHECK(std::stoull(length) == bytes.size() - end - 4);
        Json message = Json::parse(bytes.substr(end + 4), nullptr, false);
        FUZZ_CHECK(message.is_object() && message.value("jsonrpc", "") == "2.0");
        return true;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    joblist_tool::Options options;
    options.command = "lsp";
    options.panel = "/nonexistent/joblist-fuzz/panel";
    options.panelNamed = true;
    options.drive = "/nonexistent/joblist-fuzz/drive";
    options.ncVariables = "/nonexistent/joblist-fuzz/ncvars.ini";
    options.library = "/nonexistent/joblist-fuzz/libjoblist.so";
    FuzzedStream stream(data, size);
    int status = joblist_tool::ServeLanguageClient(options, stream);
    FUZZ_CHECK(status == 0 || status == 1);
    return 0;
}
