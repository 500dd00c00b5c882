// The whole font file in memory, read once: the batch renderer and the font export take every
// glyph from it through the font's own addressing (font/glyph_addressing.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "font/font_layout.h"

namespace kitvu {

struct FontImage {
    std::vector<std::uint8_t> bytes;
};

// Both faces must be there; what follows them (the title) is not needed here.
inline constexpr std::size_t fontImageMinimumSize = 2 * static_cast<std::size_t>(faceSize);
// Far more than any title; a bigger file is not a font.
inline constexpr std::size_t fontImageMaximumSize = fontImageMinimumSize + 65536;

// What is wrong with the bytes as a font, nullopt when they can serve as one.
std::optional<std::string> fontImageProblem(const FontImage& font);

// The 32 bytes of glyph n (1..4418) of face 0 (simplified) or 1 (traditional). The font must
// have passed fontImageProblem.
const std::uint8_t* glyphRecord(const FontImage& font, int face, GlyphNumber n);

}  // namespace kitvu
