// The language server's parse of a message (ParseMessage, tools/joblist/lsp/framing.h), whose long
// strings are decoded by a pass of its own, against the JSON library's parse of the whole body.
//
// Input: a flag byte, then text. Flag 0: the text is the body. Flag 1: the text stands inside a
// document's text, after enough characters to make that string long. Flag 2: the same, the long
// string a key. Flag 3: the text stands between two long strings of an array.
//
// Checks: where the library takes the body, the value is the library's and there is no fault;
// where it refuses it, the fault says so (or, nested too deep, that it is).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lsp/framing.h"
#include "support/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string filler(joblist_tool::kLongString, 'L');
    std::string body;
    switch (data[0] % 4) {
        case 0:
            body = text;
            break;
        case 1:
            body = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                   R"({"uri":"file:///a.job","version":1,"text":")" +
                   filler + text + R"("}}})";
            break;
        case 2:
            body = R"({")" + filler + text + R"(":1})";
            break;
        default:
            body = R"([")" + filler + R"(",)" + text + R"(,")" + filler + R"("])";
            break;
    }
    joblist_tool::Incoming parsed = joblist_tool::ParseMessage(body);
    joblist_tool::Json whole = joblist_tool::Json::parse(body, nullptr, false);
    if (parsed.fault.find("deeper than") != std::string::npos)
        return 0;  // refused before any parse, as the server refuses it
    if (whole.is_discarded()) {
        FUZZ_CHECK(parsed.fault == "the message is not JSON");
    } else {
        FUZZ_CHECK(parsed.fault.empty());
        FUZZ_CHECK(parsed.message == whole);
    }
    return 0;
}
