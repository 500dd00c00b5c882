/*
 * Collects a renderer's whole output in one string and then writes the final header over its
 * start.
 */
#include "support/rendered_text.h"

#include <utility>

#include "render/text_renderer.h"

namespace kitvu::test {

std::string renderWhole(TextRenderer& renderer, std::string_view text) {
    std::string out;
    renderer.begin(out);
    renderer.write(text, out);
    renderer.finish(out);
    // Asked for only after finish. It replaces as many bytes as it is long, so it must match the
    // first header's length.
    const std::string header = renderer.finalHeader();
    out.replace(0, header.size(), header);
    return out;
}

std::string renderWithSources(std::string_view text, const RenderOptions& options,
                              std::vector<const GlyphSource*> sources) {
    TextRenderer renderer(options, std::move(sources));
    return renderWhole(renderer, text);
}

}  // namespace kitvu::test
