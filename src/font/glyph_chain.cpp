#include "font/glyph_chain.h"

#include <cassert>

namespace kitvu {

void GlyphChain::add(std::shared_ptr<const GlyphSource> source, std::string name) {
    assert(source->lineHeight() == lineHeight_ && "every source of a chain has its line height");
    sources_.push_back({std::move(source), std::move(name)});
}

const GlyphBitmap* GlyphChain::find(char32_t c) const {
    std::unique_ptr<Drawn>& drawn = drawn_[c];
    if (!drawn) {
        drawn = std::make_unique<Drawn>();
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            if (sources_[i].source->glyph(c, drawn->cell)) {
                drawn->source = static_cast<int>(i);
                break;
            }
        }
    }
    return drawn->source >= 0 ? &drawn->cell : nullptr;
}

bool GlyphChain::glyph(char32_t c, GlyphBitmap& out) const {
    const GlyphBitmap* cell = find(c);
    if (cell == nullptr) {
        return false;
    }
    out = *cell;
    return true;
}

const std::string& GlyphChain::sourceOf(char32_t c) const {
    static const std::string none;
    find(c);
    const int source = drawn_.at(c)->source;
    return source >= 0 ? sources_[static_cast<std::size_t>(source)].name : none;
}

}  // namespace kitvu
