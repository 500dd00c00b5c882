// SVG: one picture of all the blocks, each block's ink as one path of its pixel rows' runs,
// `scale` units a pixel, in the ink's colour or an SVG gradient made from the same colour plan
// as the text formats use, over the background's colour; the text itself as the <title>.
// The picture is written as it streams, so memory stays flat for any input. Its size is known
// only at the end: begin() writes a header of a fixed length with room for any size, and
// finalHeader() gives the same header with the size, for the front end to write over it (or,
// where the output cannot be written over, to put before the rest kept aside). A text drawn
// in parts on several threads: a writer that continues art holds its part's blocks until it
// is told where the parts before it ended (placeAfter), then writes them as one writer would.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/color_plan.h"
#include "render/format_writer.h"
#include "render/svg_row_fragments.h"
#include "render/text_title.h"

namespace kitvu {

class SvgWriter final : public FormatWriter {
  public:
    explicit SvgWriter(const RenderOptions& options);

    void begin() override;
    void block(const ArtBlock& block) override;
    void finish() override;
    void text(std::string_view text) override;
    // The title is made of the whole text, passed from part to part by placeAfter.
    void textAhead(std::string_view) override {}
    std::string finalHeader() const override;
    void continueArt() override;
    bool placesArt() const override { return true; }
    void holdArt() override { holding_ = true; }
    ArtPlace placeAfter(const ArtPlace& before) override;
    void writeHeld() override;

  private:
    // Room for `need` more bytes of path after `at`; returns where `at` is now.
    char* growPath(char* at, std::size_t need);

    bool rowShowsInk(const ArtBlock& block, int row) const;
    // A block's rows that are drawn (all but blank ones trimmed off) and the box around them
    // with the frames, in pixels.
    struct Box {
        int top = 0;
        int bottom = 0;
        int ring = 0;
        int width = 0;
        int height = 0;
    };
    Box boxOf(const ArtBlock& block) const;
    void writeBlock(const ArtBlock& block, const Box& box);
    void hold(const ArtBlock& block, const Box& box);
    void startAt(const ArtPlace& before);
    void writeHeldBlocks();
    void dropHeld();  // the held blocks, their glyphs and rows, and their size
    void writeEnd();
    // Whether each block's ink is a gradient of its own, numbered.
    bool numbersGradients() const { return plan_.colorsInk() && plan_.varies(); }
    std::string inkFill(int left, int top, int width, int height);
    void frame(int left, int top, int width, int height);

    RenderOptions options_;
    ColorPlan plan_;
    int scale_ = 8;
    long long width_ = 0;   // pixels
    long long height_ = 0;  // pixels
    bool wroteBlock_ = false;
    long long gradients_ = 0;
    std::shared_ptr<SvgRowFragments> fragments_;
    std::size_t longestFragment_ = 0;  // of the fragments this writer has met
    std::vector<char> pathBuffer_;     // the path being made
    // "m<units> 0" and "h<units>v<scale>h-<units>z" for spans of up to shortSpan pixels, at
    // fixed slots, so that a short move or run is one copy.
    static constexpr long long shortSpan = 256;
    static constexpr std::size_t moveSlot = 16;
    static constexpr std::size_t runSlot = 32;
    std::array<std::array<char, moveSlot>, shortSpan> moveText_{};
    std::array<std::uint8_t, shortSpan> moveLength_{};
    std::array<std::array<char, runSlot>, shortSpan> runText_{};
    std::array<std::uint8_t, shortSpan> runLength_{};
    long long shortSpans_ = 0;  // how many of them there are
    TextTitle title_;
    std::string fixedFill_;  // the ink's fill, and the start of a path in it
    std::string fixedPathStart_;

    // Continuing art: the blocks held until placeAfter, with copies of their glyphs' rows.
    struct HeldBlock {
        ArtBlock block;  // without its glyphs
        Box box;
        std::size_t firstGlyph = 0;
    };
    bool holding_ = false;
    bool endHeld_ = false;  // finish() came while holding
    std::vector<HeldBlock> held_;
    std::vector<PlacedGlyph> heldGlyphs_;
    std::vector<std::size_t> heldRowsAt_;  // where each held glyph's rows are in heldRows_
    std::vector<std::uint8_t> heldRows_;
    long long heldHeight_ = 0;  // the pixels the held blocks take down, gaps between them too
    long long heldWidth_ = 0;
    std::size_t heldBytes_ = 0;  // of the held blocks' copies
};

}  // namespace kitvu
