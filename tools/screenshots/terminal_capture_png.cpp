// Renders a terminal screen, as `tmux capture-pane -p -e` prints it, to a PNG with the program's
// own code page 437 glyphs (quadrant blocks drawn as their quadrants), white on black, reverse
// video inverted. Usage: kitvu_terminal_capture_png ROWS COLUMNS OUT.png < capture
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "app/png_file.h"
#include "codes/cp437.h"
#include "codes/quadrant_blocks.h"
#include "display/display_surface.h"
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
    if (argc != 4) {
        std::cerr << "usage: kitvu_terminal_capture_png ROWS COLUMNS OUT.png < capture\n";
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const int columns = std::atoi(argv[2]);
    const std::string capture((std::istreambuf_iterator<char>(std::cin)),
                              std::istreambuf_iterator<char>());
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
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const char32_t c = terminal.character(row, column);
            const int quadrants = kitvu::inkedQuadrantsOf(c);
            const int code = codeOf(c);
            const auto& glyph = kitvu::DisplaySurface::glyphRows(static_cast<std::uint8_t>(code));
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    int inked = (glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
                    if (quadrants >= 0) {
                        inked = (quadrants >> ((y < 8 ? 0 : 2) + (x < 4 ? 0 : 1))) & 1;
                    }
                    if (terminal.reverse(row, column)) {
                        inked ^= 1;
                    }
                    picture.pixels[static_cast<std::size_t>(((row - 1) * 16 + y) * picture.width +
                                                            (column - 1) * 8 + x)] =
                        static_cast<std::uint8_t>(inked);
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
