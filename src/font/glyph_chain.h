// The glyph sources of one run of `kitvu render`, as one source: an ordered list of sources of
// the same line height (the typeface asked for, the fallbacks for what it lacks, Unifont), of
// which the first that holds a character draws it. The chain remembers which source drew
// each character, in the order first drawn, for the user who asks (--verbose). It keeps no
// glyphs: the renderer asks once per character and keeps them itself.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "font/glyph_source.h"

namespace kitvu {

class GlyphChain : public GlyphSource {
  public:
    explicit GlyphChain(std::int16_t lineHeight) : lineHeight_(lineHeight) {}

    // Adds a source after those already there; `name` says it to the user, or `nameOf` for
    // each character where that varies (fontconfig's fallback). The source must have the
    // chain's line height.
    void add(std::shared_ptr<const GlyphSource> source, std::string name,
             std::function<std::string(char32_t)> nameOf = {});

    std::int16_t lineHeight() const override { return lineHeight_; }
    bool holds(char32_t c) const override;
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    // Held where the first source that holds c keeps it in place; askGlyph where a source
    // before that one draws when asked.
    InPlace glyphInPlace(char32_t c, GlyphView& view) const override;

    // The name of the source that drew c, empty when none has.
    std::string sourceOf(char32_t c) const;
    // The characters drawn so far, in the order first drawn.
    const std::vector<char32_t>& drawn() const { return order_; }
    // Forgets what was drawn (the renderer's own look-ups before the text begins).
    void forgetDrawn();

    std::size_t sourceCount() const { return sources_.size(); }

    // A chain of the same sources and names that has drawn nothing, each source given through
    // `wrap` (which may put it behind a lock), for another thread to draw with.
    std::unique_ptr<GlyphChain> twin(
        const std::function<std::shared_ptr<const GlyphSource>(std::shared_ptr<const GlyphSource>)>&
            wrap) const;

  private:
    struct Entry {
        std::shared_ptr<const GlyphSource> source;
        std::string name;
        std::function<std::string(char32_t)> nameOf;
    };

    std::int16_t lineHeight_;
    std::vector<Entry> sources_;
    // The source that drew each character, + 1 (0: none yet): plane 0 in tables of 256
    // characters, each made when a character of it is first drawn (a map grew and rehashed all
    // through a text of many scripts), the other planes in a map.
    int drawnBy(char32_t c) const;
    // Remembers that `source` drew c, unless one drew it before.
    void noteDrawnBy(char32_t c, std::size_t source) const;
    using DrawnPage = std::array<std::uint8_t, 256>;
    mutable std::array<std::unique_ptr<DrawnPage>, 256> drawnInPlaneZero_;
    mutable std::unordered_map<char32_t, int> drawnElsewhere_;
    mutable std::vector<char32_t> order_;
};

}  // namespace kitvu
