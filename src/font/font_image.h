// The whole font file in memory: the batch renderer and the font export take every glyph from
// it through the font's own addressing (font/glyph_addressing.h). The bytes are either read
// into a buffer the image owns, or a mapping of the file that the image keeps alive, so that a
// run reads only the pages of the glyphs it draws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "font/font_layout.h"

namespace kitvu {

class FontImage {
  public:
    FontImage() = default;
    explicit FontImage(std::vector<std::uint8_t> bytes);
    // Bytes that `keeper` holds (a mapping of the file): they live as long as any copy.
    FontImage(std::shared_ptr<const void> keeper, std::span<const std::uint8_t> bytes)
        : keeper_(std::move(keeper)), bytes_(bytes) {}

    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    // Shared, so that a copy or a move leaves the bytes where the span points.
    std::shared_ptr<const void> keeper_;
    std::span<const std::uint8_t> bytes_;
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
