// Scaling a cell reads each source row once, each column through a map or each byte through a
// table of whole factors: it must give the very pixels of the plain reading, nearest neighbour
// pixel by pixel, at every pair of sizes.
#include "font/glyph_cells.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kitvu {
namespace {

// The nearest source pixel of each pixel, one at a time.
GlyphBitmap scaledPixelByPixel(const GlyphBitmap& cell, int height) {
    const int width = std::max(1, (cell.width * height + cell.height / 2) / cell.height);
    GlyphBitmap out = blankCell(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int fromX = std::min<int>(x * cell.width / width, cell.width - 1);
            if (cellPixel(cell, fromX, y * cell.height / height)) {
                setCellPixel(out, x, y);
            }
        }
    }
    return out;
}

GlyphBitmap randomCell(std::mt19937& random, int width, int height) {
    GlyphBitmap cell = blankCell(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (random() % 3 == 0) {
                setCellPixel(cell, x, y);
            }
        }
    }
    return cell;
}

TEST(GlyphCells, ScalingGivesThePixelsOfThePlainReadingAtEverySize) {
    std::mt19937 random(5);
    int mismatches = 0;
    int tried = 0;
    for (const int fromHeight : {1, 7, 12, 15, 16, 24}) {
        for (const int fromWidth : {1, 5, 8, 12, 16, 17, 24, 33}) {
            const GlyphBitmap cell = randomCell(random, fromWidth, fromHeight);
            // Every height up to twice the largest source, then whole factors up to nine.
            std::vector<int> heights;
            for (int height = 1; height <= 48; ++height) {
                heights.push_back(height);
            }
            for (int factor = 3; factor <= 9; ++factor) {
                heights.push_back(fromHeight * factor);
            }
            for (const int height : heights) {
                const GlyphBitmap scaled = scaledCell(cell, height);
                const GlyphBitmap expected =
                    height == fromHeight ? cell : scaledPixelByPixel(cell, height);
                ++tried;
                if (scaled.width != expected.width || scaled.height != expected.height ||
                    scaled.rows != expected.rows) {
                    ++mismatches;
                    ADD_FAILURE() << fromWidth << " x " << fromHeight << " to " << height;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << tried;
}

TEST(GlyphCells, ACellWithNoWidthScalesToOneBlankColumn) {
    const GlyphBitmap scaled = scaledCell(blankCell(0, 16), 32);
    EXPECT_EQ(scaled.width, 1);
    EXPECT_EQ(scaled.height, 32);
    EXPECT_EQ(scaled.rows, std::vector<std::uint8_t>(32, 0));
}

}  // namespace
}  // namespace kitvu
