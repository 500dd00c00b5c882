// Makes the program's icon from one glyph of the font as built, through the program's own PNG
// writer: "mkicon FONT OUT.png SIZE" draws the simplified face's 字 white on black, scaled by
// a whole factor and centred in a square of SIZE pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "app/png_file.h"
#include "font/font_loader.h"
#include "font/glyph_addressing.h"

namespace {

constexpr int glyphEdge = 16;
// GB2312 D7D6, 字: "character", what the program makes art of.
constexpr int leadByte = 0xD7;
constexpr int trailByte = 0xD6;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkicon FONT OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    const int scale = size / (glyphEdge + 2);  // at least a pixel of the glyph's size as margin
    if (scale < 1) {
        std::fprintf(stderr, "mkicon: size %s is too small\n", argv[3]);
        return 2;
    }
    const std::variant<kitvu::FontImage, std::string> font = kitvu::loadFontImage(argv[1]);
    if (const std::string* problem = std::get_if<std::string>(&font)) {
        std::fprintf(stderr, "mkicon: %s: %s\n", argv[1], problem->c_str());
        return 1;
    }
    const kitvu::GlyphNumber glyph = kitvu::glyphFromCode(leadByte, trailByte);
    const std::uint8_t* record = kitvu::glyphRecord(std::get<kitvu::FontImage>(font), 0, glyph);

    kitvu::Bitmap icon;
    icon.width = size;
    icon.height = size;
    icon.pixels.assign(static_cast<std::size_t>(size) * size, 0);
    const int margin = (size - glyphEdge * scale) / 2;
    bool inked = false;
    for (int row = 0; row < glyphEdge; ++row) {
        for (int column = 0; column < glyphEdge; ++column) {
            // Two bytes a row, the first for the left half, the most significant bit leftmost.
            const std::uint8_t byte = record[row * 2 + column / 8];
            if ((byte & (0x80 >> (column % 8))) == 0) {
                continue;
            }
            inked = true;
            for (int y = 0; y < scale; ++y) {
                for (int x = 0; x < scale; ++x) {
                    const int at = (margin + row * scale + y) * size + margin + column * scale + x;
                    icon.pixels[static_cast<std::size_t>(at)] = 1;
                }
            }
        }
    }
    if (!inked) {
        std::fprintf(stderr, "mkicon: glyph %d of %s is blank\n", glyph, argv[1]);
        return 1;
    }
    if (!kitvu::writeBitmapPng(argv[2], icon)) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
