// SVG: one picture of all the blocks, each block's ink as one path of its pixel rows' runs,
// `scale` units a pixel, in the ink's colour or an SVG gradient made from the same colour plan
// as the text formats use, over the background's colour; the text itself as the <title>.
// The picture is written as it streams, so memory stays flat for any input. Its size is known
// only at the end: begin() writes a header of a fixed length with room for any size, and
// finalHeader() gives the same header with the size, for the front end to write over it (or,
// where the output cannot be written over, to put before the rest kept aside).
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
    std::string finalHeader() const override;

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
    std::unique_ptr<SvgRowFragments> fragments_;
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
};

}  // namespace kitvu
