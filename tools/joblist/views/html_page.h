// One self-contained HTML page: every style inline, no reference to anything outside the file,
// texts taken as Windows-1252 (the panel's code page) and written in UTF-8 with every character
// that markup or a terminal would read otherwise escaped.
#pragma once

#include <string>

namespace joblist_tool {

// The text for an element's content or an attribute's value: & < > " ' as entities, control
// characters as the visible symbols of U+2400 to U+241F (a line feed as U+2424).
std::string HtmlText(const std::string& text);

class HtmlPage {
  public:
    // The page's title, and what is added to the shared style sheet.
    HtmlPage(const std::string& title, const std::string& styles);
    // Markup the view writes; the texts in it went through HtmlText.
    HtmlPage& Add(const std::string& markup) {
        body_ += markup;
        return *this;
    }
    // The page up to the markup added so far, and its end: a view that writes its page in parts,
    // as they are made, holds no more than one part at a time.
    std::string Opening() const;
    static const char* Closing();
    std::string Finish() const;

  private:
    std::string head_;
    std::string body_;
};

}  // namespace joblist_tool
