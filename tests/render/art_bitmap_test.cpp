// The effects that move pixels, on small pictures: flips and turns, spacing and overlap, and
// vertical pages (columns from the right, a column going on where the page is not high enough,
// a page ending at its width).
#include "render/art_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/block_effects.h"

namespace kitvu {
namespace {

using Picture = std::vector<std::string>;

// A glyph drawn as '#'/'.' rows, kept alive with its bytes.
struct TestGlyph {
    std::vector<std::uint8_t> bytes;
    PlacedGlyph placed;
};

TestGlyph glyphOf(const Picture& rows) {
    TestGlyph glyph;
    const auto width = static_cast<std::int16_t>(rows[0].size());
    const auto stride = static_cast<std::int16_t>((width + 7) / 8);
    glyph.bytes.assign(static_cast<std::size_t>(stride) * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == '#') {
                glyph.bytes[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    glyph.placed = {glyph.bytes.data(), width, stride};
    return glyph;
}

Picture pictureOf(const ArtBitmap& bitmap) {
    Picture rows;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < bitmap.width(); ++x) {
            row += bitmap.at(x, y) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// Keeps each block it is handed as a picture.
class Pictures final : public BlockSink {
  public:
    void block(const ArtBlock& block) override { taken.push_back(pictureOf(bitmapOf(block))); }
    std::vector<Picture> taken;
};

ArtBlock blockOf(const std::vector<PlacedGlyph>& glyphs, std::int16_t height) {
    ArtBlock block;
    block.glyphs = glyphs;
    block.height = height;
    for (const PlacedGlyph& glyph : glyphs) {
        block.width += glyph.width;
    }
    return block;
}

TEST(ArtBitmap, FlipsFlopsAndTurnsPutEveryPixelWhereItBelongs) {
    const TestGlyph l = glyphOf({"#..", "###"});
    const std::vector<PlacedGlyph> glyphs{l.placed};
    const ArtBitmap bitmap = bitmapOf(blockOf(glyphs, 2));
    struct Case {
        Transform transform;
        Picture expected;
    };
    // One transform a line.
    // clang-format off
    const Case cases[] = {
        {Transform::flip, {"###", "#.."}},
        {Transform::flop, {"..#", "###"}},
        {Transform::rotate180, {"###", "..#"}},
        {Transform::rotate90, {"##", "#.", "#."}},
        {Transform::rotate270, {".#", ".#", "##"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.transform));
        EXPECT_EQ(pictureOf(bitmap.transformed(c.transform)), c.expected);
    }
    // Applied in the order given: a flip then a turn is not a turn then a flip.
    EXPECT_EQ(pictureOf(bitmap.transformed(Transform::flip).transformed(Transform::rotate90)),
              (Picture{"##", ".#", ".#"}));
    EXPECT_EQ(pictureOf(bitmap.transformed(Transform::rotate90).transformed(Transform::flip)),
              (Picture{"#.", "#.", "##"}));
}

TEST(ArtBitmap, SpacingPutsGlyphsApartAndANegativeOneOverlapsTheirInk) {
    // Ten pixels across: the second glyph's bytes cross a byte boundary of the picture.
    const TestGlyph a = glyphOf({"##........", "#........#"});
    const TestGlyph b = glyphOf({"#.#", ".##"});
    const std::vector<PlacedGlyph> glyphs{a.placed, b.placed};
    EXPECT_EQ(pictureOf(bitmapOf(blockOf(glyphs, 2), 2)),
              (Picture{"##..........#.#", "#........#...##"}));
    EXPECT_EQ(pictureOf(bitmapOf(blockOf(glyphs, 2), -2)),
              (Picture{"##......#.#", "#........##"}));  // pixel 9 inked by both
    // More overlap than the glyph is wide: nothing is drawn outside the picture.
    EXPECT_EQ(pictureOf(bitmapOf(blockOf(glyphs, 2), -12)), (Picture{"##........", "#........#"}));
}

TEST(VerticalPage, LinesAreColumnsFromTheRightThatGoOnWhereThePageEnds) {
    const TestGlyph a = glyphOf({"#.", "#."});
    const TestGlyph b = glyphOf({"##", ".."});
    const TestGlyph c = glyphOf({".#", ".#"});
    Pictures pages;
    VerticalPageOptions options;
    options.pageHeight = 5;  // two glyphs of two rows, one row between them
    options.spacing = 1;
    options.pageWidth = 5;  // two columns and the gap between them
    options.columnGap = 1;
    VerticalPage page(options, pages);
    const std::vector<PlacedGlyph> first{a.placed, b.placed, c.placed};
    const std::vector<PlacedGlyph> second{b.placed};
    page.block(blockOf(first, 2));   // a, b in the right column; c goes on to the left
    page.block(blockOf(second, 2));  // no room left: a page of its own
    page.end();
    ASSERT_EQ(pages.taken.size(), 2u);
    EXPECT_EQ(pages.taken[0], (Picture{".#.#.", ".#.#.", ".....", "...##", "....."}));
    EXPECT_EQ(pages.taken[1], (Picture{"##", ".."}));
}

}  // namespace
}  // namespace kitvu
