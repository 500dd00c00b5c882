// Cells at any size and the chain of sources: placing ink on the baseline and cutting what
// falls outside, scaling by whole factors and by nearest neighbour, the first source that holds
// a character drawing it once, and which source that was; glyphs read in place, as drawn.
#include "font/glyph_chain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "font/default_glyph_sources.h"
#include "font/glyph_cells.h"
#include "font/scaled_source.h"
#include "support/built_fonts.h"

namespace kitvu {
namespace {

using Rows = std::vector<std::string>;

Rows rowsOf(const GlyphBitmap& cell) {
    Rows rows;
    for (int y = 0; y < cell.height; ++y) {
        std::string row;
        for (int x = 0; x < cell.width; ++x) {
            row += cellPixel(cell, x, y) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

GlyphBitmap cellOf(const Rows& rows) {
    GlyphBitmap cell = blankCell(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
                setCellPixel(cell, x, y);
            }
        }
    }
    return cell;
}

// A source of fixed cells that counts how often it draws.
class TableSource : public GlyphSource {
  public:
    TableSource(int16_t height, std::map<char32_t, Rows> cells)
        : height_(height), cells_(std::move(cells)) {}
    int16_t lineHeight() const override { return height_; }
    bool holds(char32_t c) const override { return cells_.count(c) != 0; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        ++draws;
        if (!holds(c)) {
            return false;
        }
        out = cellOf(cells_.at(c));
        return true;
    }
    mutable int draws = 0;

  private:
    int16_t height_;
    std::map<char32_t, Rows> cells_;
};

TEST(GlyphCells, TheBaselineLeavesAnEighthOfTheEmBelowIt) {
    for (const auto& [height, baseline] : std::vector<std::pair<int, int>>{
             {8, 7}, {12, 10}, {16, 14}, {24, 21}, {32, 28}, {48, 42}}) {
        SCOPED_TRACE(height);
        EXPECT_EQ(cellBaseline(height), baseline);
    }
}

TEST(GlyphCells, InkIsPutOnTheBaselineAndWhatFallsOutsideIsCut) {
    // Two rows of ink, 3 wide: "#.#" over "###", one right of the pen, its top 1 above the
    // baseline of a 4 x 4 cell whose baseline is row 3: rows 2 and 3, columns 1..3 (cut at 3).
    const std::uint8_t ink[] = {0b10100000, 0b11100000};
    EXPECT_EQ(rowsOf(placeGlyph(ink, 3, 2, 1, 1, 1, 3, 4, 3)), (Rows{"...", "...", ".#.", ".##"}));
    // Its top 4 above the baseline of row 2: the first row would be -2, both rows cut.
    EXPECT_EQ(rowsOf(placeGlyph(ink, 3, 2, 1, 0, 4, 3, 3, 2)), (Rows{"...", "...", "..."}));
}

TEST(GlyphCells, InkWithinTheCellIsShiftedAcrossItsBytesWithoutItsPaddingBits) {
    // Ink 10 wide, its rows of 2 bytes ending in 6 bits that are not pixels (set here), 5 right
    // of the pen in a cell 16 wide: it spans the cell's two bytes, and the padding stays out.
    const std::uint8_t ink[] = {0b10000000, 0b01111111, 0b11111111, 0b11111111};
    EXPECT_EQ(rowsOf(placeGlyph(ink, 10, 2, 2, 5, 2, 16, 2, 2)),
              (Rows{".....#........#.", ".....##########."}));
}

TEST(GlyphCells, WholeFactorsRepeatPixelsAndOtherSizesTakeTheNearest) {
    const GlyphBitmap cell = cellOf({"#.", ".#"});
    EXPECT_EQ(rowsOf(scaledCell(cell, 4)), (Rows{"##..", "##..", "..##", "..##"}));
    EXPECT_EQ(rowsOf(scaledCell(cell, 3)), (Rows{"##.", "##.", "..#"}));
    EXPECT_EQ(rowsOf(scaledCell(cell, 1)), (Rows{"#"}));
}

Rows drawnBy(const GlyphChain& chain, char32_t c) {
    GlyphBitmap cell;
    return chain.glyph(c, cell) ? rowsOf(cell) : Rows{};
}

TEST(GlyphChain, TheFirstSourceThatHoldsACharacterDrawsItAndIsNamed) {
    auto first = std::make_shared<TableSource>(2, std::map<char32_t, Rows>{{U'a', {"#.", ".#"}}});
    auto second = std::make_shared<TableSource>(
        2, std::map<char32_t, Rows>{
               {U'a', {"##", "##"}}, {U'b', {".#", "#."}}, {U'\U00020000', {"##", ".."}}});
    GlyphChain chain(2);
    chain.add(first, "first");
    chain.add(second, "second", [](char32_t) { return std::string("its font"); });
    EXPECT_EQ(drawnBy(chain, U'b'), (Rows{".#", "#."}));
    EXPECT_EQ(drawnBy(chain, U'a'), (Rows{"#.", ".#"}));
    EXPECT_EQ(drawnBy(chain, U'\U00020000'), (Rows{"##", ".."}));
    EXPECT_EQ(drawnBy(chain, U'a'), (Rows{"#.", ".#"}));
    EXPECT_EQ(drawnBy(chain, U'c'), Rows{});
    EXPECT_FALSE(chain.holds(U'c'));
    EXPECT_EQ(chain.sourceOf(U'a'), "first");
    EXPECT_EQ(chain.sourceOf(U'b'), "second (its font)");
    EXPECT_EQ(chain.sourceOf(U'\U00020000'), "second (its font)");
    EXPECT_EQ(chain.sourceOf(U'c'), "");
    EXPECT_EQ(chain.drawn(), (std::vector<char32_t>{U'b', U'a', U'\U00020000'}));
    chain.forgetDrawn();
    EXPECT_TRUE(chain.drawn().empty());
    EXPECT_EQ(chain.sourceOf(U'a'), "");
    EXPECT_EQ(chain.sourceOf(U'\U00020000'), "");
}

TEST(GlyphChain, AScaledSourceStandsInAtTheChainsHeightOnItsBaseline) {
    auto small = std::make_shared<TableSource>(2, std::map<char32_t, Rows>{{U'x', {"#.", ".#"}}});
    GlyphChain chain(5);
    chain.add(std::make_shared<ScaledSource>(small, 4, 5, 1), "scaled");
    EXPECT_EQ(drawnBy(chain, U'x'), (Rows{"....", "##..", "##..", "..##", "..##"}));
}

TEST(GlyphChain, WhatKitvuFntAndTheGlyphDataKeepInPlaceIsWhatTheyDraw) {
    const RenderFonts& fonts = test::builtRenderFonts();
    for (const FaceChoice face : {FaceChoice::asTyped, FaceChoice::simplified,
                                  FaceChoice::traditional, FaceChoice::japanese}) {
        for (const NamedGlyphSource& named :
             defaultGlyphSources(*fonts.font, fonts.glyphData, face, false)) {
            SCOPED_TRACE(named.name);
            for (char32_t c = 0; c <= 0x30000; ++c) {
                GlyphView view;
                GlyphBitmap drawn;
                const InPlace inPlace = named.source->glyphInPlace(c, view);
                const bool held = named.source->glyph(c, drawn);
                ASSERT_EQ(inPlace, held ? InPlace::held : InPlace::notHeld)
                    << "U+" << std::hex << static_cast<unsigned>(c);
                if (held) {
                    ASSERT_EQ(view.width, drawn.width);
                    ASSERT_EQ(view.height, drawn.height);
                    ASSERT_EQ(std::vector<std::uint8_t>(view.rows, view.rows + drawn.rows.size()),
                              drawn.rows)
                        << "U+" << std::hex << static_cast<unsigned>(c);
                }
            }
        }
    }
}

TEST(GlyphChain, AGlyphIsReadInPlaceUnlessASourceBeforeItsOwnDrawsWhenAsked) {
    const RenderFonts& fonts = test::builtRenderFonts();
    const auto font = defaultGlyphSources(*fonts.font, nullptr, FaceChoice::asTyped, false);
    auto table = std::make_shared<TableSource>(16, std::map<char32_t, Rows>{{U'a', Rows(16, "#")}});
    GlyphChain fontFirst(16);
    fontFirst.add(font[0].source, font[0].name);
    fontFirst.add(table, "table");
    GlyphChain tableFirst(16);
    tableFirst.add(table, "table");
    tableFirst.add(font[0].source, font[0].name);
    GlyphView view;
    EXPECT_EQ(fontFirst.glyphInPlace(U'字', view), InPlace::held);
    EXPECT_EQ(view.width, 16);
    EXPECT_EQ(fontFirst.sourceOf(U'字'), "kitvu.fnt");
    EXPECT_EQ(fontFirst.glyphInPlace(U'a', view), InPlace::askGlyph);
    EXPECT_EQ(fontFirst.sourceOf(U'a'), "");
    EXPECT_EQ(tableFirst.glyphInPlace(U'字', view), InPlace::askGlyph);
    EXPECT_EQ(tableFirst.sourceOf(U'字'), "");

    GlyphChain fontAlone(16);
    fontAlone.add(font[0].source, font[0].name);
    EXPECT_EQ(fontAlone.glyphInPlace(U'a', view), InPlace::notHeld);
    EXPECT_EQ(fontAlone.drawn(), std::vector<char32_t>{});
}

}  // namespace
}  // namespace kitvu
