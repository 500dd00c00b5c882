// A typeface source that draws the characters of a text before they are asked for, on several
// threads, each with a FreeType face of its own (a face serves one thread at a time): the
// first rasterisation of each character is what an outline costs, and a text of thousands of
// distinct hanzi would otherwise wait for them one by one. Characters it was not told of, and
// short texts, are drawn when asked, as by the source it wraps.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "font/glyph_source.h"

namespace kitvu {

class DrawnAheadSource : public GlyphSource {
  public:
    // `copy` opens another source that draws as `source` does, for a thread; null: none.
    DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                     std::function<std::shared_ptr<const GlyphSource>()> copy);

    std::int16_t lineHeight() const override { return source_->lineHeight(); }
    bool holds(char32_t c) const override { return source_->holds(c); }
    bool glyph(char32_t c, GlyphBitmap& out) const override;

    // Draws the characters of `text` not drawn or told of before, in parallel when there are
    // enough of them to be worth the threads.
    void drawAhead(std::span<const char32_t> text);

  private:
    std::shared_ptr<const GlyphSource> source_;
    std::function<std::shared_ptr<const GlyphSource>()> copy_;
    std::vector<std::shared_ptr<const GlyphSource>> copies_;  // one a thread, opened once
    std::unordered_set<char32_t> told_;
    mutable std::unordered_map<char32_t, GlyphBitmap> ahead_;  // drawn, not yet asked for
};

}  // namespace kitvu
