// A message's long strings are decoded by a pass of their own: whatever the body holds, the value
// is the JSON library's parse of the whole body, and a body it refuses is refused.
#include <gtest/gtest.h>

#include <string>

#include "lsp/framing.h"

namespace {

using joblist_tool::Incoming;
using joblist_tool::Json;

// A text as long as a long string, around the JSON text `middle`.
std::string Long(const std::string& middle) {
    // The filler alone has the length kLongString, so the string stays long whatever the middle
    // adds, even when the middle is empty.
    std::string filler(joblist_tool::kLongString, 'L');
    // The doubled backslashes leave JSON escapes in the text, so even the plain case has something
    // to decode.
    return filler + middle + "\\nLOAD /MPF/PART1.MPF CH=T_MAIN\\n";
}

// The text goes in unescaped: it must already be JSON text, and a malformed middle reaches the
// parser just as the case wrote it.
std::string Opened(const std::string& text) {
    return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
           R"({"uri":"file:///a.job","version":1,"text":")" +
           text + R"("}}})";
}

TEST(LspMessageParse, TheSameValueAsTheLibrarysParse) {
    struct Case {
        const char* name;
        std::string body;
        bool json;
    };
    // The cut body ends inside the filler: 117 bytes stand before the text, so a cut at
    // kLongString + 90 keeps 27 bytes less than the filler and no closing quote. The short string
    // of a NUL and the digit 0 must keep its own value beside a long one. Where a key comes twice,
    // the later value wins, so the long string must vanish without disturbing the 2.
    const Case cases[] = {
        {"plain text", Opened(Long("; remark")), true},
        {"every simple escape", Opened(Long(R"(\"\\\/\b\f\n\r\t)")), true},
        {"escapes of one and two bytes", Opened(Long(R"(\u00e9\u20AC\u0041)")), true},
        {"UTF-8 of two, three and four bytes", Opened(Long("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")),
         true},
        {"an escaped surrogate pair", Opened(Long(R"(\ud83d\ude00)")), true},
        {"a lone escaped surrogate", Opened(Long(R"(\ud800x)")), false},
        {"an overlong UTF-8 form", Opened(Long("\xC0\xAF")), false},
        {"a surrogate in UTF-8", Opened(Long("\xED\xA0\x80")), false},
        {"above U+10FFFF", Opened(Long("\xF4\x90\x80\x80")), false},
        {"a cut sequence", Opened(Long("\xE2\x82")), false},
        {"a raw control character", Opened(Long("\x01")), false},
        {"a bad escape", Opened(Long(R"(\x41)")), false},
        {"a string ending in an escaped backslash", Opened(Long(R"(\\)")), true},
        {"an escaped NUL", Opened(Long(R"(\u0000)")), true},
        {"a short string like a stand-in", R"({"a":"\u00000","b":")" + Long("") + R"("})", true},
        {"a long key", R"({")" + Long("") + R"(":1})", true},
        {"a long value dropped for a later key", R"({"a":")" + Long("x") + R"(","a":2})", true},
        {"two long strings", R"([")" + Long("1") + R"(",")" + Long("2") + R"("])", true},
        {"a cut body", Opened(Long("")).substr(0, joblist_tool::kLongString + 90), false},
        {"bytes after the value", Opened(Long("")) + "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Incoming parsed = joblist_tool::ParseMessage(c.body);
        // With exceptions turned off, the library returns a discarded value for a body it refuses,
        // which the loop can test like any other result.
        Json whole = Json::parse(c.body, nullptr, false);
        // Checks the case itself: a body that is valid or broken against its label would otherwise
        // pass through the wrong branch unnoticed.
        EXPECT_EQ(!whole.is_discarded(), c.json);
        if (whole.is_discarded()) {
            EXPECT_EQ(parsed.fault, "the message is not JSON");
        } else {
            EXPECT_EQ(parsed.fault, "");
            EXPECT_EQ(parsed.message, whole);
        }
    }
}

TEST(LspMessageParse, NestingIsCountedOutsideStrings) {
    // One bracket more than the limit allows. Inside a string the brackets are plain text and must
    // not count.
    std::string deep(joblist_tool::kMaxNesting + 1, '[');
    std::string inString = R"({"a":")" + deep + Long("") + R"("})";
    EXPECT_EQ(joblist_tool::ParseMessage(inString).fault, "");
    // The brackets are closed again, so the body is valid JSON and its depth is the only ground
    // for refusing it.
    std::string nested = deep + R"(")" + Long("") + R"(")" + std::string(deep.size(), ']');
    EXPECT_NE(joblist_tool::ParseMessage(nested).fault.find("deeper than"), std::string::npos);
}

}  // namespace
