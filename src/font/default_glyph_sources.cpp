/*
 * Builds the glyph source list by appending in order of preference; kitvu.fnt is always in it, the
 * others depend on the face and the data given.
 */
#include "font/default_glyph_sources.h"

#include "font/kitvu_font_source.h"

namespace kitvu {

std::vector<NamedGlyphSource> defaultGlyphSources(const FontImage& font, const GlyphData* data,
                                                  FaceChoice face, bool converted,
                                                  const GlyphData* japanese) {
    std::vector<NamedGlyphSource> sources;
    // Separate Japanese data wins over data; with neither, even the Japanese face starts at
    // kitvu.fnt.
    const GlyphData* forms = japanese != nullptr ? japanese : data;
    if (forms != nullptr && face == FaceChoice::japanese) {
        sources.push_back({std::make_shared<GlyphDataSource>(*forms, japaneseSection),
                           "GNU Unifont, Japanese forms"});
    }
    // Converted text is looked up as typed, so the face's forms are not applied twice.
    sources.push_back(
        {std::make_shared<KitvuFontSource>(font, converted ? FaceChoice::asTyped : face),
         "kitvu.fnt"});
    if (data != nullptr) {
        sources.push_back(
            {std::make_shared<GlyphDataSource>(*data, unifontSection), "GNU Unifont"});
    }
    return sources;
}

}  // namespace kitvu
