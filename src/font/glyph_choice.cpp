#include "font/glyph_choice.h"

#include "font/glyph_addressing.h"
#include "font/glyph_characters.h"

namespace kitvu {

std::optional<GlyphChoice> chooseGlyph(char32_t c, FaceChoice faceChoice) {
    const int wanted = faceChoice == FaceChoice::traditional ? 1 : 0;
    if (c == U' ') {
        return GlyphChoice{wanted, 0};
    }
    if (c > U' ' && c <= U'~') {
        // Row 3 (lead byte 0xA3) holds the full-width forms in ASCII order from '!' on.
        return GlyphChoice{wanted, glyphFromCode(0xA3, static_cast<int>(0xA1 + (c - U'!')))};
    }
    const std::optional<std::int16_t> simplified = glyphForCharacter(0, c);
    const std::optional<std::int16_t> traditional =
        simplified ? std::nullopt : glyphForCharacter(1, c);
    if (!simplified && !traditional) {
        return std::nullopt;
    }
    const GlyphNumber glyph = simplified ? *simplified : *traditional;
    switch (faceChoice) {
        case FaceChoice::asTyped:
            return GlyphChoice{simplified ? 0 : 1, glyph};
        case FaceChoice::simplified:
            return GlyphChoice{0, glyph};
        case FaceChoice::traditional:
            return GlyphChoice{1, glyph};
    }
    return std::nullopt;
}

}  // namespace kitvu
