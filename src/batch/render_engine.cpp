#include "batch/render_engine.h"

#include <algorithm>
#include <utility>

#include "batch/unicode_line_breaks.h"
#include "codes/utf8.h"
#include "font/glyph_cells.h"
#include "font/scaled_source.h"

namespace kitvu {

SettledOptions settleRenderOptions(const RenderRequest& request, const RenderSurroundings& around) {
    SettledOptions settled{request.options, {}};
    RenderOptions& options = settled.options;
    const bool picture = options.format == RenderFormat::png;
    const bool svg = options.format == RenderFormat::svg;
    if (request.scale != 1 && !picture && !svg) {
        settled.problem = "--scale enlarges a PNG or SVG picture: give --format=png or svg too";
        return settled;
    }
    if (!request.widthGiven) {
        options.width = svg || picture ? 0 : around.width;
    }
    if (options.effects.vertical && !request.heightGiven && !svg) {
        options.effects.height = around.height;
    }
    // Only text follows where it goes; the other formats carry their colours wherever they go.
    options.effects.depth =
        options.format == RenderFormat::text ? around.textDepth : ColorDepth::trueColor;
    return settled;
}

namespace {

// The 16-pixel sources, scaled to `size`, with their baseline (row 14) at `baseline`.
void addScaled(GlyphChain& chain, int size, int baseline, std::vector<NamedGlyphSource>& defaults) {
    const int scaledBaseline = (cellBaseline(16) * size + 8) / 16;
    for (NamedGlyphSource& named : defaults) {
        chain.add(
            std::make_shared<ScaledSource>(std::move(named.source), static_cast<std::int16_t>(size),
                                           chain.lineHeight(), baseline - scaledBaseline),
            named.name + (size == 16 ? "" : ", scaled"));
    }
}

}  // namespace

std::unique_ptr<GlyphChain> renderGlyphChain(int size, std::vector<NamedGlyphSource> defaults) {
    auto chain = std::make_unique<GlyphChain>(static_cast<std::int16_t>(size));
    if (size == 16) {
        for (NamedGlyphSource& named : defaults) {
            chain->add(std::move(named.source), std::move(named.name));
        }
    } else {
        addScaled(*chain, size, cellBaseline(size), defaults);
    }
    return chain;
}

std::unique_ptr<GlyphChain> renderGlyphChain(int size, std::vector<NamedGlyphSource> defaults,
                                             const OpenedTypefaces& typefaces) {
    auto chain = std::make_unique<GlyphChain>(typefaces.lineHeight);
    for (const NamedSource& named : typefaces.sources) {
        chain->add(named.source, named.name, named.nameOf);
    }
    addScaled(*chain, size, typefaces.baseline, defaults);
    return chain;
}

void drawAheadOf(std::string_view piece, const DrawAhead& drawAhead) {
    if (!drawAhead) {
        return;
    }
    std::vector<char32_t> characters;
    characters.reserve(piece.size() / 3);
    for (std::size_t i = 0; i < piece.size();) {
        const utf8::Decoded decoded = utf8::decodeFirst(piece.substr(i));
        if (decoded.status == utf8::Status::ok) {
            characters.push_back(decoded.character);
        }
        i += std::max<std::size_t>(decoded.length, 1);
    }
    drawAhead(characters);
}

void StringSink::take(std::string& art, bool now) {
    if (!now) {
        return;  // gathered in `art` until the end, then taken whole
    }
    if (into_.empty()) {
        into_.swap(art);
    } else {
        into_ += art;
    }
    art.clear();
}

RenderEngine::RenderEngine(const RenderOptions& options, GlyphChain& chain,
                           const FaceConverter* faces, ArtSink& sink)
    : renderer_(options, std::vector<const GlyphSource*>{&chain}, faces, unicodeLineBreaks()),
      sink_(sink) {
    pending_.reserve(2 * sink_.gathers());
    chain.forgetDrawn();  // the renderer's own look-up of □
}

RenderEngine::RenderEngine(const RenderOptions& options, GlyphChain& chain,
                           const FaceConverter* faces, ArtSink& sink, DrawAhead drawAhead)
    : RenderEngine(options, chain, faces, sink) {
    drawAhead_ = std::move(drawAhead);
    drawAheadStep_ = &drawAheadOf;
}

void RenderEngine::handOnLongLines() {
    renderer_.setHandOn([this](std::string& made) { sink_.take(made, false); });
}

void RenderEngine::start() {
    if (!started_) {
        started_ = true;
        renderer_.begin(pending_);
    }
}

void RenderEngine::tellMissing() {
    const std::vector<MissingCharacter> missing = renderer_.takeMissing();
    if (!missing.empty()) {
        sink_.missing(missing);
    }
}

void RenderEngine::write(std::string_view piece, bool now) {
    start();
    if (drawAheadStep_ != nullptr) {
        drawAheadStep_(piece, drawAhead_);
    }
    renderer_.write(piece, pending_);
    tellMissing();
    sink_.take(pending_, now);
}

void RenderEngine::flush() {
    sink_.take(pending_, true);
}

void RenderEngine::finish() {
    start();
    renderer_.finish(pending_);
    tellMissing();
    sink_.take(pending_, true);
}

}  // namespace kitvu
