// Vertical text sets punctuation in its vertical presentation forms (U+FE10..FE19,
// U+FE30..FE4F): ，。、：；！？ and the brackets 「」（）《》 turned for a column. The pairs are
// read from Unicode's own data at build time. A character whose vertical form no glyph source
// holds stays as it is: an upright comma reads better than a box.
#pragma once

#include <vector>

#include "font/glyph_source.h"
#include "render/character_sink.h"

namespace kitvu {

// The vertical form of c, or c itself when it has none.
char32_t verticalForm(char32_t c);

// The stage between faces and glyphs when the text is vertical.
class VerticalFormsStage final : public CharacterSink {
  public:
    VerticalFormsStage(std::vector<const GlyphSource*> sources, CharacterSink& next)
        : sources_(std::move(sources)), next_(next) {}

    void character(char32_t c) override;
    void invalidByte(std::uint8_t byte) override { next_.invalidByte(byte); }
    void lineEnd() override { next_.lineEnd(); }
    void textEnd() override { next_.textEnd(); }

  private:
    std::vector<const GlyphSource*> sources_;
    CharacterSink& next_;
};

}  // namespace kitvu
