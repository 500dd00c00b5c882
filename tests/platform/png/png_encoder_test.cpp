// The encoder's files read back through libpng: each kind of row, repeats, and a picture whose
// compressed rows fill more than one IDAT chunk.
#include "platform/png/png_encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/png_read.h"

namespace kitvu {
namespace {

std::string written(const std::vector<std::uint8_t>& png) {
    const std::string path =
        ::testing::TempDir() + "kitvu-png-encoder-" + std::to_string(::getpid()) + ".png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return path;
}

PngHeader headerOf(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                   PngHeader::Colour colour, std::vector<std::uint8_t> palette = {}) {
    PngHeader header;
    header.width = width;
    header.height = height;
    header.bitDepth = bitDepth;
    header.colour = colour;
    header.palette = std::move(palette);
    return header;
}

struct Case {
    const char* name;
    PngHeader header;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> rgb;  // what libpng reads back
};

// One-bit rows from '#' (1, white) and '.' (0, black), and what they read back as.
std::vector<std::uint8_t> packed(const std::vector<std::string>& picture) {
    std::vector<std::uint8_t> rows;
    for (const std::string& line : picture) {
        for (std::size_t x = 0; x < line.size(); x += 8) {
            std::uint8_t byte = 0;
            for (std::size_t bit = 0; bit < 8; ++bit) {
                byte = static_cast<std::uint8_t>(byte << 1 |
                                                 (x + bit < line.size() && line[x + bit] == '#'));
            }
            rows.push_back(byte);
        }
    }
    return rows;
}

std::vector<std::uint8_t> rgbOf(const std::vector<std::string>& picture) {
    std::vector<std::uint8_t> rgb;
    for (const std::string& line : picture) {
        for (const char c : line) {
            rgb.insert(rgb.end(), 3, c == '#' ? 255 : 0);
        }
    }
    return rgb;
}

TEST(PngEncoder, EveryKindOfRowReadsBackAsItWasGiven) {
    const std::vector<std::string> oneBit = {
        "#.##.....#",
        "#.##.....#",
        "........##",
    };
    const std::vector<Case> cases = {
        // 10 x 3, one bit: a row, the same row again (sent as a repeat), another row.
        {"one-bit grey", headerOf(10, 3, 1, PngHeader::Colour::grey), packed(oneBit),
         rgbOf(oneBit)},
        {"eight-bit palette",
         headerOf(2, 2, 8, PngHeader::Colour::palette, {10, 20, 30, 200, 100, 50}),
         {0, 1, 1, 0},
         {10, 20, 30, 200, 100, 50, 200, 100, 50, 10, 20, 30}},
        {"rgb", headerOf(1, 2, 8, PngHeader::Colour::rgb), {1, 2, 3, 1, 2, 3}, {1, 2, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> png = encodePng(c.header, c.rows.data());
        ASSERT_FALSE(png.empty());
        const std::optional<Bitmap> back = readRgbPng(written(png));
        ASSERT_TRUE(back.has_value()) << "libpng cannot read it";
        EXPECT_EQ(back->width, static_cast<int>(c.header.width));
        EXPECT_EQ(back->height, static_cast<int>(c.header.height));
        EXPECT_EQ(back->pixels, c.rgb);
    }
}

TEST(PngEncoder, RowsThatFillSeveralIdatChunksReadBackWhole) {
    // Noise compresses to about its own size: 768 KB of rows make three chunks and a piece.
    const PngHeader header = headerOf(512, 512, 8, PngHeader::Colour::rgb);
    std::vector<std::uint8_t> rows(header.rowBytes() * header.height);
    std::mt19937 random(7);
    for (std::uint8_t& byte : rows) {
        byte = static_cast<std::uint8_t>(random());
    }
    const std::vector<std::uint8_t> png = encodePng(header, rows.data());
    ASSERT_GT(png.size(), 3 * PngEncoder::idatBytes);
    const std::optional<Bitmap> back = readRgbPng(written(png));
    ASSERT_TRUE(back.has_value()) << "libpng cannot read it";
    EXPECT_EQ(back->pixels, rows);
}

}  // namespace
}  // namespace kitvu
