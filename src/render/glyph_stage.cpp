#include "render/glyph_stage.h"

#include <algorithm>

#include "codes/character_width.h"

namespace kitvu {

namespace {

constexpr std::uint32_t notLooked = 0;
constexpr std::uint32_t heldByNone = 1;
constexpr std::uint32_t firstPlaced = 2;
constexpr std::uint32_t glyphBits = 0x00FFFFFF;
constexpr int kindShift = 24;

}  // namespace

GlyphStage::GlyphStage(std::vector<const GlyphSource*> chain, LineLayout& next, bool fullWidth)
    : chain_(std::move(chain)), next_(next), fullWidth_(fullWidth) {
    lineHeight_ = chain_.empty() ? 16 : chain_.front()->lineHeight();
    if (const PlacedGlyph* box = glyphOf(placeholderCharacter)) {
        placeholder_ = *box;
    } else {
        // No source holds the box itself: a blank square stands for it.
        GlyphBitmap blank;
        blank.width = lineHeight_;
        blank.height = lineHeight_;
        blank.rows.assign(static_cast<std::size_t>(blank.stride()) * lineHeight_, 0);
        placeholder_ = {keep(blank.rows), blank.width, static_cast<std::int16_t>(blank.stride())};
    }
}

const std::uint8_t* GlyphStage::keep(const std::vector<std::uint8_t>& rows) {
    // Blocks of this size hold a few hundred glyphs of the common sizes.
    constexpr std::size_t blockBytes = 16384;
    if (rows.size() > keptRoom_) {
        const std::size_t size = std::max(blockBytes, rows.size());
        keptBlocks_.push_back(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]));
        keptEnd_ = keptBlocks_.back().get();
        keptRoom_ = size;
    }
    std::uint8_t* const kept = keptEnd_;
    std::copy(rows.begin(), rows.end(), kept);
    keptEnd_ += rows.size();
    keptRoom_ -= rows.size();
    return kept;
}

const PlacedGlyph* GlyphStage::lookUp(char32_t c) {
    for (const GlyphSource* source : chain_) {
        // A glyph its source keeps in place (kitvu.fnt and the glyph data, both mapped) is
        // placed where it is: no copy, and no page of copies for each renderer.
        GlyphView view;
        const InPlace inPlace = source->glyphInPlace(c, view);
        if (inPlace == InPlace::held) {
            return &placed_.emplace_back(PlacedGlyph{
                view.rows, view.width, static_cast<std::int16_t>((view.width + 7) / 8)});
        }
        if (inPlace == InPlace::notHeld) {
            continue;
        }
        if (source->glyph(c, drawn_)) {
            return &placed_.emplace_back(PlacedGlyph{keep(drawn_.rows), drawn_.width,
                                                     static_cast<std::int16_t>(drawn_.stride())});
        }
    }
    return nullptr;
}

const PlacedGlyph* GlyphStage::glyphIn(char32_t c, std::uint32_t& slot) {
    std::uint32_t glyph = slot & glyphBits;
    if (glyph == notLooked) {
        const PlacedGlyph* found = lookUp(c);
        glyph = found == nullptr ? heldByNone
                                 : static_cast<std::uint32_t>(placed_.size() - 1 + firstPlaced);
        slot = (slot & ~glyphBits) | glyph;
    }
    return glyph == heldByNone ? nullptr : &placed_[glyph - firstPlaced];
}

const PlacedGlyph* GlyphStage::glyphOf(char32_t c) {
    return glyphIn(c, slotOf(c));
}

void GlyphStage::addMissing(MissingCharacter missing) {
    const std::uint32_t key = (missing.invalidByte ? 0x80000000u : 0u) | missing.value;
    if (seenMissing_.insert(key).second) {
        newMissing_.push_back(missing);
    }
}

CharacterKind GlyphStage::kindIn(char32_t c, std::uint32_t& slot) {
    std::uint32_t known = slot >> kindShift;  // 0: not known yet, else the kind + 1
    if (known == 0) {
        known = static_cast<std::uint32_t>(characterKind(c)) + 1;
        slot |= known << kindShift;
    }
    return static_cast<CharacterKind>(known - 1);
}

void GlyphStage::character(char32_t c) {
    if (fullWidth_ && c > U' ' && c <= U'~') {
        c = U'\uFF01' + (c - U'!');
    }
    if (c == U'\t') {
        // Text from files and terminals lines its columns up with tabs.
        if (const PlacedGlyph* space = glyphOf(U' ')) {
            next_.addTab(*space);
            return;
        }
    }
    std::uint32_t& slot = slotOf(c);
    // The common case, a character met before that has a glyph of its own: one test.
    constexpr std::uint32_t graphicKnown = static_cast<std::uint32_t>(CharacterKind::graphic) + 1;
    if ((slot >> kindShift) == graphicKnown && (slot & glyphBits) >= firstPlaced) {
        next_.add(c, placed_[(slot & glyphBits) - firstPlaced]);
        return;
    }
    const CharacterKind kind = kindIn(c, slot);
    if (kind == CharacterKind::invisible) {
        next_.add(c, nothing_);
        return;
    }
    // No glyph stands for a control character: the sources' pictures of them are not text.
    const PlacedGlyph* glyph = kind == CharacterKind::control ? nullptr : glyphIn(c, slot);
    if (glyph == nullptr) {
        addMissing({false, c});
        next_.add(c, placeholder_);
    } else if (kind == CharacterKind::mark) {
        next_.addMark(*glyph);
    } else {
        next_.add(c, *glyph);
    }
}

void GlyphStage::invalidByte(std::uint8_t byte) {
    addMissing({true, byte});
    next_.add(placeholderCharacter, placeholder_);
}

std::vector<MissingCharacter> GlyphStage::takeMissing() {
    std::vector<MissingCharacter> taken;
    taken.swap(newMissing_);
    return taken;
}

}  // namespace kitvu
