// The glyphs of one run of `kitvu render` at one size: an ordered list of sources of the same
// line height (the typeface asked for, the fallbacks for what it lacks, Unifont), of which the
// first that holds a character draws it. Each character is looked up and drawn once; later
// asks are answered from memory, so a long text costs one rasterisation per distinct
// character. The chain remembers which source drew what, for the user who asks.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "font/glyph_source.h"

namespace kitvu {

class GlyphChain : public GlyphSource {
  public:
    explicit GlyphChain(int16_t lineHeight) : lineHeight_(lineHeight) {}

    // Adds a source after those already there; `name` says it to the user. The source must
    // have the chain's line height.
    void add(std::shared_ptr<const GlyphSource> source, std::string name);

    int16_t lineHeight() const override { return lineHeight_; }
    bool holds(char32_t c) const override { return find(c) != nullptr; }
    bool glyph(char32_t c, GlyphBitmap& out) const override;

    // The cell of c, drawn the first time it is asked; null when no source holds it. The cell
    // stays where it is for the life of the chain.
    const GlyphBitmap* find(char32_t c) const;

    // The name of the source that drew c, empty when none holds it.
    const std::string& sourceOf(char32_t c) const;

    std::size_t sourceCount() const { return sources_.size(); }

  private:
    struct Entry {
        std::shared_ptr<const GlyphSource> source;
        std::string name;
    };
    struct Drawn {
        int source = -1;  // -1: no source holds the character
        GlyphBitmap cell;
    };

    int16_t lineHeight_;
    std::vector<Entry> sources_;
    mutable std::unordered_map<char32_t, std::unique_ptr<Drawn>> drawn_;
};

}  // namespace kitvu
