// The glyph sources `kitvu render` and `kitvu font` draw with at their own 16 pixels, in the
// order they are asked: for the Japanese face the Japanese kanji forms first; then kitvu.fnt
// (in the face's forms, unless a phrase converter has put the text into them already); then
// GNU Unifont's glyph data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "font/font_image.h"
#include "font/glyph_choice.h"
#include "font/glyph_data.h"
#include "font/glyph_source.h"

namespace kitvu {

struct NamedGlyphSource {
    std::shared_ptr<const GlyphSource> source;
    std::string name;  // as --verbose says it
};

// font must outlive the sources, and so must data, which may be nullptr (kitvu.fnt alone).
// converted: the text reaches the glyphs in the face's forms already. japanese: where the
// Japanese forms are, when not in data (the page fetches them apart).
std::vector<NamedGlyphSource> defaultGlyphSources(const FontImage& font, const GlyphData* data,
                                                  FaceChoice face, bool converted,
                                                  const GlyphData* japanese = nullptr);

}  // namespace kitvu
