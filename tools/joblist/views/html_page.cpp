// The page writer shared by the HTML views.
#include "views/html_page.h"

#include "support/code_page.h"

namespace joblist_tool {
namespace {

// Readable on screen and on paper: no colour carries meaning alone, and a print keeps the grid.
constexpr const char* kBaseStyles =
    "body{font-family:system-ui,sans-serif;margin:1.5em;color:#111;background:#fff}"
    "h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em}"
    "table{border-collapse:collapse}th,td{border:1px solid #888;padding:.3em .5em;"
    "vertical-align:top;text-align:left}th{background:#eee}"
    "code{font-family:ui-monospace,monospace}.muted{color:#555}"
    "@media print{body{margin:0}a{color:inherit;text-decoration:none}}";

}  // namespace

// Escapes in a single pass and not idempotently, so each text must go through once: a second pass
// turns "&lt;" into "&amp;lt;".
std::string HtmlText(const std::string& text) {
    std::string out;
    // Unsigned, because a signed byte such as 0xE9 would be negative and pass the test for control
    // characters below.
    for (unsigned char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Tested before the control range, which would give a line feed U+240A; a tab
                // (0x09) does take that branch and becomes U+2409.
                if (c == '\n')
                    AppendUtf8(out, 0x2424);
                else if (c < 0x20)
                    AppendUtf8(out, 0x2400 + c);
                else if (c == 0x7F)
                    AppendUtf8(out, 0x2421);
                else
                    AppendUtf8(out, Windows1252CodePoint(c));
        }
    }
    return out;
}

HtmlPage::HtmlPage(const std::string& title, const std::string& styles) {
    // Only the title is escaped; `styles` goes in as it stands, after the shared rules, so that it
    // wins over those of equal specificity.
    head_ =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        HtmlText(title) + "</title>\n<style>" + kBaseStyles + styles + "</style>\n</head>\n";
}

// Leaves `body_` in place, so a second call returns the same markup again; JobPageWriter calls it
// once and then writes its sections straight to the output.
std::string HtmlPage::Opening() const {
    return head_ + "<body>\n" + body_;
}

// Static because JobPageWriter's page object is local to its constructor and gone by the time the
// end is written.
const char* HtmlPage::Closing() {
    return "</body>\n</html>\n";
}

std::string HtmlPage::Finish() const {
    return Opening() + Closing();
}

}  // namespace joblist_tool
