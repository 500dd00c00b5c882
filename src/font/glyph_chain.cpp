#include "font/glyph_chain.h"

#include <cassert>

namespace kitvu {

void GlyphChain::add(std::shared_ptr<const GlyphSource> source, std::string name,
                     std::function<std::string(char32_t)> nameOf) {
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
            if (drawnBy_.emplace(c, static_cast<int>(i)).second) {
                order_.push_back(c);
            }
            return true;
        }
    }
    return false;
}

std::string GlyphChain::sourceOf(char32_t c) const {
    const auto found = drawnBy_.find(c);
    if (found == drawnBy_.end()) {
        return "";
    }
    const Entry& entry = sources_[static_cast<std::size_t>(found->second)];
    if (entry.nameOf) {
        const std::string name = entry.nameOf(c);
        return name.empty() ? entry.name : entry.name + " (" + name + ")";
    }
    return entry.name;
}

void GlyphChain::forgetDrawn() {
    drawnBy_.clear();
    order_.clear();
}

}  // namespace kitvu
