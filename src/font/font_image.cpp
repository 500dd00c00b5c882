/*
 * Holds font bytes under shared ownership, checks their size and finds glyph records in them.
 */
#include "font/font_image.h"

#include "font/glyph_addressing.h"

namespace kitvu {

FontImage::FontImage(std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // The span must be taken before the move below, which leaves owned null.
    bytes_ = *owned;
    keeper_ = std::move(owned);
}

std::optional<std::string> fontImageProblem(const FontImage& font) {
    const std::size_t size = font.bytes().size();
    if (size < fontImageMinimumSize) {
        return "not a kitvu font: " + std::to_string(size) + " bytes, too short for two faces of " +
               std::to_string(faceSize) + " bytes";
    }
    if (size > fontImageMaximumSize) {
        return "not a kitvu font: " + std::to_string(size) + " bytes, far more than a font holds";
    }
    return std::nullopt;
}

const std::uint8_t* glyphRecord(const FontImage& font, int face, GlyphNumber n) {
    // Positions count from 1, hence the subtraction below: face 1, glyph 2 gives 32 + 1 + 141376 =
    // 141409, offset 141408.
    const std::int32_t position = glyphPosition(face * faceSize, 16, n, 1);
    return font.bytes().data() + (position - 1);
}

}  // namespace kitvu
