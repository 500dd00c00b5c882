// Renders what a program prints to a colour terminal (escape sequences and all) to an RGB PNG,
// as the terminal would show it: each cell's character in its ink and background, the glyphs
// from Debian's Unifont (8 x 16, 16 x 16 for the wide), light grey on black by default.
// Usage: kitvu_colour_capture_png ROWS COLUMNS OUT.png UNIFONT.hex < output
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/png_file.h"
#include "harness/vterm_screen.h"

namespace {

// The glyphs of a .hex file: code point to its rows as hexadecimal digits.
std::unordered_map<char32_t, std::string> readHex(const std::string& path) {
    std::unordered_map<char32_t, std::string> glyphs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] =
                line.substr(colon + 1);
        }
    }
    return glyphs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: kitvu_colour_capture_png ROWS COLUMNS OUT.png UNIFONT.hex < output\n";
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const int columns = std::atoi(argv[2]);
    const auto glyphs = readHex(argv[4]);
    std::string output((std::istreambuf_iterator<char>(std::cin)),
                       std::istreambuf_iterator<char>());
    kitvu::test::VirtualTerminal terminal(rows, columns);
    std::string bytes;
    for (const char c : output) {
        bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    terminal.feed(bytes);

    const int width = columns * 8;
    const int height = rows * 16;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3), 0);
    auto put = [&](int x, int y, const unsigned char* colour) {
        if (x < width && y < height) {
            std::uint8_t* pixel = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    };
    const unsigned char black[3] = {0, 0, 0};
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const char32_t c = terminal.character(row, column);
            if (c == static_cast<char32_t>(-1)) {
                continue;  // the right half of a wide character, drawn with it
            }
            const auto colours = terminal.colours(row, column);
            const unsigned char* background =
                colours.defaultBackground ? black : colours.background;
            const auto found = glyphs.find(c == 0 ? U' ' : c);
            const std::string hex = found != glyphs.end() ? found->second : std::string(32, '0');
            const int cells = hex.size() == 64 ? 2 : 1;
            for (int y = 0; y < 16; ++y) {
                const unsigned long bits = std::stoul(
                    hex.substr(static_cast<std::size_t>(y * 2 * cells), 2 * cells), nullptr, 16);
                for (int x = 0; x < 8 * cells; ++x) {
                    const bool inked = (bits >> (8 * cells - 1 - x)) & 1;
                    put((column - 1) * 8 + x, (row - 1) * 16 + y, inked ? colours.ink : background);
                }
            }
            column += cells - 1;
        }
    }
    if (!kitvu::writeRgbPng(argv[3], width, height, rgb)) {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
