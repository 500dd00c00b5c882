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
#include <string>
#include <vector>

#include "render/color_plan.h"
#include "render/format_writer.h"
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
    // The runs of a 16-pixel row, once made: where the first starts, where the last starts,
    // and the path from the first run's corner on, in fragmentPool_ (length 0: no ink). Eight
    // bytes, as the table of every row's is read at random.
    struct RowFragment {
        static constexpr std::uint16_t notMade = 0xFFFF;
        std::uint32_t offset = 0;
        std::uint16_t length = notMade;
        std::uint8_t first = 0;
        std::uint8_t lastStart = 0;
        bool made() const { return length != notMade; }
    };
    const RowFragment& rowFragment(unsigned bits);
    // Room for `need` more bytes of path after `at`; returns where `at` is now.
    char* growPath(char* at, std::size_t need);

    bool rowShowsInk(const ArtBlock& block, int row) const;
    std::string inkFill(int left, int top, int width, int height);
    void frame(int left, int top, int width, int height);

    RenderOptions options_;
    ColorPlan plan_;
    int scale_ = 8;
    long long width_ = 0;   // pixels
    long long height_ = 0;  // pixels
    bool wroteBlock_ = false;
    int gradients_ = 0;
    std::vector<RowFragment> fragments_;  // by the row's 16 bits
    std::string fragmentPool_;
    std::size_t longestFragment_ = 0;
    std::vector<char> pathBuffer_;  // the path being made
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
};

}  // namespace kitvu
