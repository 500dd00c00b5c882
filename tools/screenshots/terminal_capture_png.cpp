// Renders a terminal screen, as `tmux capture-pane -p -e` prints it, to a PNG with the program's
// own code page 437 glyphs (quadrant blocks drawn as their quadrants) and, for the characters of
// the font file FONT, its 16 x 16 glyphs over two cells; white on black, reverse video inverted.
// Usage: kitvu_terminal_capture_png ROWS COLUMNS OUT.png FONT < capture
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "app/png_file.h"
#include "codes/cp437.h"
#include "codes/quadrant_blocks.h"
#include "display/display_surface.h"
#include "font/glyph_characters.h"
#include "harness/vterm_screen.h"

namespace {

// The code page 437 byte that shows `c`, the pictures of codes 1..31 and 127 included.
int codeOf(char32_t c) {
    if (c == 0 || c == U' ') {
        return 32;
    }
    for (int code = 1; code < 256; ++code) {
        if (kitvu::cp437ToUnicode[static_cast<std::size_t>(code)] == c) {
            return code;
        }
    }
    return '?';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: kitvu_terminal_capture_png ROWS COLUMNS OUT.png FONT < capture\n";
        return 2;
    }
    std::ifstream fontFile(argv[4], std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(fontFile)),
                           std::istreambuf_iterator<char>());
    const int rows = std::atoi(argv[1]);
    const int columns = std::atoi(argv[2]);
    std::string capture((std::istreambuf_iterator<char>(std::cin)),
                        std::istreambuf_iterator<char>());
    if (!capture.empty() && capture.back() == '\n') {
        capture.pop_back();  // the last line's end would scroll the screen by a row
    }
    kitvu::test::VirtualTerminal terminal(rows, columns);
    std::string bytes;
    for (const char c : capture) {
        if (c == '\n') {
            bytes += "\x1b[0m\r\n";
        } else {
            bytes += c;
        }
    }
    terminal.feed(bytes);

    kitvu::Bitmap picture;
    picture.width = columns * 8;
    picture.height = rows * 16;
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0);
    // `reverse` is that of the cell that holds the character.
    auto put = [&](int row, int column, int x, int y, bool inked, bool reverse) {
        if (reverse) {
            inked = !inked;
        }
        picture.pixels[static_cast<std::size_t>(((row - 1) * 16 + y) * picture.width +
                                                (column - 1) * 8 + x)] =
            static_cast<std::uint8_t>(inked);
    };
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const char32_t c = terminal.character(row, column);
            if (c == static_cast<char32_t>(-1)) {
                continue;  // the right half of a double-width character, drawn with it
            }
            // A character of the font: its glyph over this cell and the next, from either face.
            std::optional<std::int16_t> record = kitvu::glyphForCharacter(0, c);
            std::size_t at = 0;
            if (!record) {
                record = kitvu::glyphForCharacter(1, c);
                at = 141376;
            }
            if (record && column < columns && codeOf(c) == '?') {
                at += static_cast<std::size_t>(32 * (*record - 1));
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        const std::size_t byte = at + static_cast<std::size_t>(2 * y + x / 8);
                        const bool inked =
                            byte < font.size() &&
                            ((static_cast<unsigned char>(font[byte]) >> (7 - x % 8)) & 1);
                        put(row, column + x / 8, x % 8, y, inked, terminal.reverse(row, column));
                    }
                }
                ++column;
                continue;
            }
            const int quadrants = kitvu::inkedQuadrantsOf(c);
            const int code = codeOf(c);
            const auto& glyph = kitvu::DisplaySurface::glyphRows(static_cast<std::uint8_t>(code));
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    int inked = (glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
                    if (quadrants >= 0) {
                        inked = (quadrants >> ((y < 8 ? 0 : 2) + (x < 4 ? 0 : 1))) & 1;
                    }
                    put(row, column, x, y, inked != 0, terminal.reverse(row, column));
                }
            }
        }
    }
    if (!kitvu::writeBitmapPng(argv[3], picture)) {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
