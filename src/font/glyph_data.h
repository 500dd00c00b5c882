// kitvu.glyphs, the glyph data built from GNU Unifont beside kitvu.fnt (tools/mkglyphs): read
// in place from bytes the caller holds (a mapping of the file, or the bytes the page fetched),
// so that only the pages of the glyphs a text uses are ever read. Sections: 0 all of Unifont's
// planes 0 to 2, 1 the kanji whose Japanese forms differ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "font/glyph_source.h"

namespace kitvu {

inline constexpr int unifontSection = 0;
inline constexpr int japaneseSection = 1;

struct GlyphDataEntry {
    const std::uint8_t* rows = nullptr;  // height rows of (width + 7) / 8 bytes
    std::int16_t width = 0;
    std::int16_t height = 0;
};

class GlyphData {
  public:
    // The data in `bytes` (which must outlive it), or what is wrong with it in `problem`.
    static std::optional<GlyphData> open(std::span<const std::uint8_t> bytes, std::string& problem);

    std::optional<GlyphDataEntry> find(int section, char32_t c) const;
    // Calls visit(c) for every character of a section, in order.
    template <typename Visit>
    void forEach(int section, Visit visit) const {
        for (std::uint32_t r = 0; r < rangeCount(section); ++r) {
            const Range range = rangeAt(section, r);
            for (std::uint32_t i = 0; i < range.count; ++i) {
                visit(static_cast<char32_t>(range.first + i));
            }
        }
    }

  private:
    struct Range {
        std::uint32_t first;
        std::uint32_t count;
        std::uint32_t offset;
        std::uint16_t width;
        std::uint16_t height;
    };
    explicit GlyphData(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t rangeCount(int section) const;
    Range rangeAt(int section, std::uint32_t index) const;
    std::uint32_t u32(std::size_t at) const;

    std::span<const std::uint8_t> bytes_;
    std::uint32_t sections_ = 0;
};

// One section of the glyph data as a glyph source of 16-pixel lines.
class GlyphDataSource final : public GlyphSource {
  public:
    GlyphDataSource(const GlyphData& data, int section) : data_(data), section_(section) {}

    std::int16_t lineHeight() const override { return 16; }
    bool holds(char32_t c) const override { return data_.find(section_, c).has_value(); }
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    InPlace glyphInPlace(char32_t c, GlyphView& view) const override;
    // Reads mapped data and keeps nothing.
    bool concurrent() const override { return true; }

  private:
    const GlyphData& data_;
    int section_;
};

}  // namespace kitvu
