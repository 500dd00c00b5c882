#include "font/glyph_choice.h"

#include "font/glyph_characters.h"

namespace kitvu {

namespace {

// The font's records stand for the characters that glibc's GB2312 table gives them; input
// methods write two of them with other code points, which Chinese text uses for the same
// full-width marks: the em dash for the long dash (GB2312 A1AA) and the middle dot for the
// katakana middle dot (A1A4).
char32_t asTheFontHoldsIt(char32_t c) {
    switch (c) {
        case U'\u2014':
            return U'\u2015';
        case U'\u00B7':
            return U'\u30FB';
        default:
            return c;
    }
}

}  // namespace

std::optional<GlyphChoice> chooseGlyph(char32_t c, FaceChoice faceChoice) {
    const bool traditionalFace =
        faceChoice == FaceChoice::traditional || faceChoice == FaceChoice::hongkong;
    if (c == U' ') {
        return GlyphChoice{traditionalFace ? 1 : 0, 0};
    }
    c = asTheFontHoldsIt(c);
    const std::optional<std::int16_t> simplified = glyphForCharacter(0, c);
    const std::optional<std::int16_t> traditional =
        simplified ? std::nullopt : glyphForCharacter(1, c);
    if (!simplified && !traditional) {
        return std::nullopt;
    }
    const GlyphNumber glyph = simplified ? *simplified : *traditional;
    switch (faceChoice) {
        case FaceChoice::asTyped:
        case FaceChoice::japanese:
            return GlyphChoice{simplified ? 0 : 1, glyph};
        case FaceChoice::simplified:
            return GlyphChoice{0, glyph};
        case FaceChoice::traditional:
        case FaceChoice::hongkong:
            return GlyphChoice{1, glyph};
    }
    return std::nullopt;
}

}  // namespace kitvu
