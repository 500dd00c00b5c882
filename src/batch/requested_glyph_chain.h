// The chain of glyph sources that a render request asks for: at 16 pixels with no typeface,
// the default sources (kitvu.fnt, then the glyph data); otherwise the typefaces that the
// typeface module chooses for the size, the typeface or the font file, then the default
// sources scaled to the size. Every door opens its chain here and says the problems and the
// notices in its own way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/render_engine.h"
#include "font/default_glyph_sources.h"
#include "font/glyph_chain.h"
#include "options/option_table.h"

namespace kitvu {

struct RequestedGlyphChain {
    std::unique_ptr<GlyphChain> chain;  // nullptr: `problem` says why
    DrawAhead drawAhead;                // what the typefaces draw ahead, if anything
    std::vector<std::string> notices;   // what the typefaces chosen want the user to know
    std::string problem;                // a line for "kitvu: LINE"
};

// `modulePlaces`: where the typeface module is looked for, the first time one is needed.
RequestedGlyphChain openRequestedGlyphChain(const RenderRequest& request,
                                            std::vector<NamedGlyphSource> defaults,
                                            const std::vector<std::string>& modulePlaces);

}  // namespace kitvu
