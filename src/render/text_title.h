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
    const std::string& text() const { return title_; }

  private:
    void addWhole(std::string_view text);
    void addUnit(std::string_view unit);

    std::string title_;
    std::string carry_;
    std::size_t characters_ = 0;
    bool full_ = false;
};

}  // namespace kitvu
