#include "render/text_renderer.h"

#include <algorithm>

#include "font/default_glyph_sources.h"
#include "font/glyph_chain.h"
#include "render/art_effects.h"
#include "render/face_stage.h"
#include "render/format_writer.h"
#include "render/line_layout.h"
#include "render/nfc_stage.h"
#include "render/text_decoder.h"
#include "render/vertical_forms.h"

namespace kitvu {

TextRenderer::TextRenderer(const RenderOptions& options, const FontImage& font)
    : TextRenderer(options, RenderFonts{&font, nullptr, nullptr}) {}

TextRenderer::TextRenderer(const RenderOptions& options, const RenderFonts& fonts)
    : options_(options) {
    // With a converter the text is in the face's forms before it reaches the glyphs, which
    // then show it as it is; without one the font converts what it holds, one character at a
    // time.
    chain_ = std::make_unique<GlyphChain>(fontGlyphSize);
    for (NamedGlyphSource& named :
         defaultGlyphSources(*fonts.font, fonts.glyphData, options.face, fonts.faces != nullptr,
                             fonts.japaneseForms)) {
        chain_->add(std::move(named.source), std::move(named.name));
    }
    // The stages get the chain as a plain pointer, so chain_ keeps it for as long as they may ask
    // it for glyphs.
    build({chain_.get()}, fonts.faces, fonts.breaks);
}

// The caller keeps the sources; only their pointers are handed on, and chain_ stays empty.
TextRenderer::TextRenderer(const RenderOptions& options, std::vector<const GlyphSource*> sources,
                           const FaceConverter* faces, LineBreakRules breaks)
    : options_(options) {
    build(std::move(sources), faces, breaks);
}

// Each stage takes a reference to the next, so they are made from last to first. The writer comes
// before the layout also because its cell sizes set the layout's options.
void TextRenderer::build(std::vector<const GlyphSource*> sources, const FaceConverter* faces,
                         LineBreakRules breaks) {
    writer_ = makeFormatWriter(options_);
    BlockSink& effects = chainEffects(options_, *writer_, effects_);
    LayoutOptions layout;
    layout.cellPixels = writer_->cellPixels();
    layout.align = options_.align;
    // The first source alone sets the line height for the whole text.
    layout.lineHeight = sources.empty() ? 16 : sources.front()->lineHeight();
    layout.spacing = options_.effects.spacing;
    layout.breakRules = breaks;
    // Vertical text: each line is one column, which the page breaks itself.
    if (options_.width > 0 && !options_.effects.vertical) {
        // With a width of 80 and cells 2 columns wide, lines wrap at 40 cells. A width of 1 would
        // divide to 0, so it is raised to one cell.
        layout.wrapCells = std::max(1, options_.width / writer_->cellColumns());
    }
    layout_ = std::make_unique<LineLayout>(layout, effects);
    // The list is not moved here, because the vertical stage below may still need it.
    glyphs_ = std::make_unique<GlyphStage>(sources, *layout_, options_.fullWidth);
    CharacterSink* afterFaces = glyphs_.get();
    if (options_.effects.vertical) {
        verticalForms_ = std::make_unique<VerticalFormsStage>(std::move(sources), *glyphs_);
        afterFaces = verticalForms_.get();
    }
    // With no converter the face stage would hand each character on as it is: the text goes
    // past it, a call less for each character.
    CharacterSink* afterNfc = afterFaces;
    if (faces != nullptr) {
        faces_ = std::make_unique<FaceStage>(faces, *afterFaces);
        afterNfc = faces_.get();
    }
    nfc_ = std::make_unique<NfcStage>(*afterNfc);
    decoder_ = std::make_unique<TextDecoder>(*nfc_);
}

TextRenderer::~TextRenderer() = default;

void TextRenderer::setHandOn(std::function<void(std::string&)> handOn) {
    writer_->setHandOn(std::move(handOn));
}

void TextRenderer::begin(std::string& out) {
    writer_->attach(out);
    writer_->begin();
}

void TextRenderer::write(std::string_view text, std::string& out) {
    writer_->attach(out);
    writer_->text(text);
    decoder_->write(text);
}

void TextRenderer::continueText(std::string& out) {
    writer_->attach(out);  // and not begun: its blocks go on from the art before
}

bool TextRenderer::continuesArt(const RenderOptions& options) {
    return !options.effects.vertical && options.format != RenderFormat::svg;
}

// The decoder ends first: it reports a character left cut off as an invalid byte and sends the
// text's end down the stages, before the writer closes the output.
void TextRenderer::finish(std::string& out) {
    writer_->attach(out);
    decoder_->finish();
    writer_->finish();
}

std::string TextRenderer::finalHeader() const {
    return writer_->finalHeader();
}

std::vector<MissingCharacter> TextRenderer::takeMissing() {
    return glyphs_->takeMissing();
}

bool TextRenderer::anyMissing() const {
    return glyphs_->anyMissing();
}

std::string renderText(std::string_view utf8Text, const RenderOptions& options,
                       const FontImage& font) {
    TextRenderer renderer(options, font);
    std::string out;
    renderer.begin(out);
    renderer.write(utf8Text, out);
    renderer.finish(out);
    const std::string header = renderer.finalHeader();
    // No hand-on was set, so `out` still starts with what begin() wrote. The final header has that
    // header's length, and overwriting leaves the art after it in place.
    out.replace(0, header.size(), header);
    return out;
}

}  // namespace kitvu
