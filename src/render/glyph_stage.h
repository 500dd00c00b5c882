// The renderer's third stage: each character's glyph, from the first source of the chain that
// holds it; what no source holds, and invalid bytes, show as the placeholder □ and are kept,
// each once, for the front end to name. Invisible characters (ZWSP, ZWJ, BOM, variation
// selectors) go on with no pixels and are no miss; a combining mark is drawn over the glyph
// before it. Glyphs are looked up once per character and kept, so
// that a long text costs one table read per character.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codes/character_width.h"
#include "font/glyph_choice.h"
#include "font/glyph_source.h"
#include "render/character_sink.h"
#include "render/line_layout.h"

namespace kitvu {

// Something no source could show, each reported once.
struct MissingCharacter {
    bool invalidByte = false;  // value is then the first byte of a sequence that is not UTF-8
    char32_t value = 0;
};

class GlyphStage final : public CharacterSink {
  public:
    // The sources are asked in this order; they must outlive the stage and share one line
    // height. fullWidth: printable ASCII is drawn as its full-width form (U+FF01..U+FF5E).
    GlyphStage(std::vector<const GlyphSource*> chain, LineLayout& next, bool fullWidth = false);

    void character(char32_t c) override;
    void invalidByte(std::uint8_t byte) override;
    void lineEnd() override { next_.lineEnd(); }
    void textEnd() override { next_.finish(); }

    std::vector<MissingCharacter> takeMissing();
    bool anyMissing() const { return !seenMissing_.empty(); }
    std::int16_t lineHeight() const { return lineHeight_; }

  private:
    // nullptr: no source holds c.
    const PlacedGlyph* glyphOf(char32_t c);
    const PlacedGlyph* lookUp(char32_t c);
    void addMissing(MissingCharacter missing);

    std::vector<const GlyphSource*> chain_;
    LineLayout& next_;
    bool fullWidth_ = false;
    std::int16_t lineHeight_ = 0;
    // A copy of `rows` kept with the stage's glyphs, never moved (the placed glyphs point
    // into them): one block for many glyphs, where a bitmap of its own was an allocation
    // (and a free at the end) for each.
    const std::uint8_t* keep(const std::vector<std::uint8_t>& rows);

    PlacedGlyph nothing_;  // what an invisible character takes: no pixels
    GlyphBitmap drawn_;    // where the sources draw, kept for its room
    std::vector<std::unique_ptr<std::uint8_t[]>> keptBlocks_;
    std::size_t keptRoom_ = 0;  // bytes left at the end of the last block
    std::uint8_t* keptEnd_ = nullptr;
    // One array read by index, so that the look-up stays a table read and an index (a deque's
    // index would be more work than the rest of it); what glyphOf returns is copied at once,
    // so the vector may move.
    std::vector<PlacedGlyph> placed_;
    PlacedGlyph placeholder_;
    // What is known of each character of U+0000..U+FFFF, in one word, so that a character
    // costs one table read: the low 24 bits its glyph once looked up (index into placed_ + 2;
    // 0: not looked up yet, 1: no source holds it), the high 8 its kind once asked
    // (codes/character_width.h) + 1. Pages of 256 characters, each made when a character of
    // it first comes: a renderer touches only the pages of the scripts it draws (a table of
    // the whole plane would be cleared whole for each renderer).
    // Other planes go in a map.
    static constexpr std::size_t pageCharacters = 256;
    std::array<std::unique_ptr<std::uint32_t[]>, 0x10000 / pageCharacters> planeZero_;
    std::unordered_map<char32_t, std::uint32_t> otherPlanes_;
    std::uint32_t& slotOf(char32_t c) {
        if (c >= 0x10000) {
            return otherPlanes_[c];
        }
        std::unique_ptr<std::uint32_t[]>& page = planeZero_[c / pageCharacters];
        if (!page) {
            page = std::make_unique<std::uint32_t[]>(pageCharacters);
        }
        return page[c % pageCharacters];
    }
    const PlacedGlyph* glyphIn(char32_t c, std::uint32_t& slot);
    static CharacterKind kindIn(char32_t c, std::uint32_t& slot);

    std::unordered_set<std::uint32_t> seenMissing_;
    std::vector<MissingCharacter> newMissing_;
};

}  // namespace kitvu
