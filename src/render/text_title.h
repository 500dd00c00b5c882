// The name a picture or a page takes from its text: the start of the text (its first 200
// characters, lines joined by spaces, control characters and what XML does not allow left
// out), as the text streams by; and the escape of text for HTML and SVG.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kitvu {

// &, < and > as entities: text fit for an HTML or XML element.
std::string escapeMarkup(std::string_view text);

class TextTitle {
  public:
    // The next piece of the text, cut anywhere (a character cut off goes on in the next).
    void add(std::string_view text);
    // Goes on with the title of the text that follows this one, cut from it at a line end
    // (the later text may end anywhere, to go on through add()): the title the two texts make
    // together.
    void append(const TextTitle& later);
    const std::string& text() const { return title_; }

  private:
    void addWhole(std::string_view text);
    void addUnit(std::string_view unit);

    std::string title_;
    std::string carry_;
    std::size_t characters_ = 0;
    bool full_ = false;
    // A line ended before the first character kept: a space, after a title that comes before.
    bool leadingBreak_ = false;
};

}  // namespace kitvu
