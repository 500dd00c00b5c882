/*
 * Loads the built font and glyph data from KITVU_BUILD_DIR on first use, keeps them in
 * function-local statics for the rest of the run, and draws test text through a fresh TextRenderer
 * over them.
 */
#include "support/built_fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "batch/unicode_line_breaks.h"
#include "font/glyph_data.h"
#include "support/rendered_text.h"

namespace kitvu::test {

namespace {

std::vector<std::uint8_t> readBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

const FontImage& builtFont() {
    static const FontImage font{readBytes(KITVU_BUILD_DIR "/kitvu.fnt")};
    return font;
}

const RenderFonts& builtRenderFonts() {
    static const std::vector<std::uint8_t> bytes = readBytes(KITVU_BUILD_DIR "/kitvu.glyphs");
    // A failed open is reported once, in the test that first asks for the fonts; later tests in
    // the same run get the null glyph data pointer below, with no message of their own.
    static const std::optional<GlyphData> data = [] {
        std::string problem;
        std::optional<GlyphData> opened = GlyphData::open(bytes, problem);
        EXPECT_TRUE(opened) << KITVU_BUILD_DIR "/kitvu.glyphs: " << problem;
        return opened;
    }();
    static const RenderFonts fonts{&builtFont(), data ? &*data : nullptr, nullptr,
                                   unicodeLineBreaks()};
    return fonts;
}

std::string renderWithBuiltFonts(std::string_view text, const RenderOptions& options) {
    TextRenderer renderer(options, builtRenderFonts());
    return renderWhole(renderer, text);
}

}  // namespace kitvu::test
