// The whole text through one renderer: over the given glyph sources, for tests that draw with
// glyphs of their own (made-up widths and shapes) rather than the built fonts; or through a
// renderer made by the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "font/glyph_source.h"
#include "render/render_options.h"
#include "render/text_renderer.h"

namespace kitvu::test {

// begin, write, finish; the SVG's size written over its header, as the program does.
std::string renderWhole(TextRenderer& renderer, std::string_view text);
std::string renderWithSources(std::string_view text, const RenderOptions& options,
                              std::vector<const GlyphSource*> sources);

}  // namespace kitvu::test
