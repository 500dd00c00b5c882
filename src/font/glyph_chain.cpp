/*
 * Asks the sources in the order they were added, and the first that answers ends the search.
 * Successful draws through glyph and glyphInPlace also record the source's index + 1, which
 * sourceOf later turns back into a name. That record changes inside const methods and without a
 * lock, so threads must not draw with one chain at once; twin gives another thread a chain with
 * its own record.
 */
#include "font/glyph_chain.h"

#include <cassert>

namespace kitvu {

void GlyphChain::add(std::shared_ptr<const GlyphSource> source, std::string name,
                     std::function<std::string(char32_t)> nameOf) {
    // Has to come before the move below, which leaves source empty.
    assert(source->lineHeight() == lineHeight_ && "every source of a chain has its line height");
    sources_.push_back({std::move(source), std::move(name), std::move(nameOf)});
}

bool GlyphChain::holds(char32_t c) const {
    for (const Entry& entry : sources_) {
        if (entry.source->holds(c)) {
            return true;
        }
    }
    return false;
}

bool GlyphChain::glyph(char32_t c, GlyphBitmap& out) const {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i].source->glyph(c, out)) {
            noteDrawnBy(c, i);
            return true;
        }
    }
    return false;
}

InPlace GlyphChain::glyphInPlace(char32_t c, GlyphView& view) const {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        switch (sources_[i].source->glyphInPlace(c, view)) {
            case InPlace::held:
                noteDrawnBy(c, i);
                return InPlace::held;
            case InPlace::notHeld:
                continue;
            case InPlace::askGlyph:
                // Later sources are not tried, as this one comes first. Nothing is noted here:
                // glyph() notes the character when it draws it.
                return InPlace::askGlyph;
        }
    }
    return InPlace::notHeld;
}

void GlyphChain::noteDrawnBy(char32_t c, std::size_t source) const {
    bool first = false;
    // Index 254 is the last whose + 1 fits a byte. U+4E2D drawn by source 1 puts 2 in cell 0x2D of
    // page 0x4E.
    if (c < 0x10000 && source < 0xFF) {
        std::unique_ptr<DrawnPage>& page = drawnInPlaneZero_[c >> 8];
        if (!page) {
            page = std::make_unique<DrawnPage>();
        }
        std::uint8_t& drawn = (*page)[c & 0xFF];
        first = drawn == 0;
        if (first) {
            drawn = static_cast<std::uint8_t>(source + 1);
        }
    } else {
        first = drawnElsewhere_.emplace(c, static_cast<int>(source + 1)).second;
    }
    if (first) {
        order_.push_back(c);
    }
}

int GlyphChain::drawnBy(char32_t c) const {
    if (c < 0x10000) {
        const std::unique_ptr<DrawnPage>& page = drawnInPlaneZero_[c >> 8];
        if (page && (*page)[c & 0xFF] != 0) {
            return (*page)[c & 0xFF];
        }
    }
    // Plane 0 characters get here too, since sources from index 255 on are noted in the map.
    const auto found = drawnElsewhere_.find(c);
    return found == drawnElsewhere_.end() ? 0 : found->second;
}

std::string GlyphChain::sourceOf(char32_t c) const {
    const int drawn = drawnBy(c);
    if (drawn == 0) {
        return "";
    }
    const Entry& entry = sources_[static_cast<std::size_t>(drawn - 1)];
    if (entry.nameOf) {
        const std::string name = entry.nameOf(c);
        return name.empty() ? entry.name : entry.name + " (" + name + ")";
    }
    return entry.name;
}

std::unique_ptr<GlyphChain> GlyphChain::twin(
    const std::function<std::shared_ptr<const GlyphSource>(std::shared_ptr<const GlyphSource>)>&
        wrap) const {
    auto chain = std::make_unique<GlyphChain>(lineHeight_);
    for (const Entry& entry : sources_) {
        // Bypasses add, so the line height of what wrap returns is not checked.
        chain->sources_.push_back({wrap(entry.source), entry.name, entry.nameOf});
    }
    return chain;
}

void GlyphChain::forgetDrawn() {
    for (std::unique_ptr<DrawnPage>& page : drawnInPlaneZero_) {
        page.reset();
    }
    drawnElsewhere_.clear();
    order_.clear();
}

}  // namespace kitvu
