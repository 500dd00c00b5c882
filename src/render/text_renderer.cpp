#include "render/text_renderer.h"

#include <algorithm>

#include "font/kitvu_font_source.h"
#include "render/art_effects.h"
#include "render/face_stage.h"
#include "render/format_writer.h"
#include "render/line_layout.h"
#include "render/text_decoder.h"
#include "render/vertical_forms.h"

namespace kitvu {

TextRenderer::TextRenderer(const RenderOptions& options, const FontImage& font)
    : TextRenderer(options, std::vector<const GlyphSource*>{}) {
    // The chain is built before its source: the stages only keep the pointer.
    ownSource_ = std::make_unique<KitvuFontSource>(font, options.face);
    chainText({ownSource_.get()});
}

TextRenderer::TextRenderer(const RenderOptions& options, std::vector<const GlyphSource*> sources)
    : options_(options), writer_(makeFormatWriter(options)) {
    BlockSink& effects = chainEffects(options_, *writer_, effects_);
    const std::int16_t lineHeight = sources.empty() ? 16 : sources.front()->lineHeight();
    LayoutOptions layout;
    layout.cellPixels = writer_->cellPixels();
    layout.align = options_.align;
    layout.lineHeight = lineHeight;
    layout.spacing = options_.effects.spacing;
    // Vertical text: each line is one column, which the page breaks itself.
    if (options_.width > 0 && !options_.effects.vertical) {
        layout.wrapCells = std::max(1, options_.width / writer_->cellColumns());
    }
    layout_ = std::make_unique<LineLayout>(layout, effects);
    chainText(std::move(sources));
}

void TextRenderer::chainText(std::vector<const GlyphSource*> sources) {
    glyphs_ = std::make_unique<GlyphStage>(sources, *layout_);
    CharacterSink* afterFaces = glyphs_.get();
    if (options_.effects.vertical) {
        verticalForms_ = std::make_unique<VerticalFormsStage>(std::move(sources), *glyphs_);
        afterFaces = verticalForms_.get();
    }
    faces_ = std::make_unique<FaceStage>(nullptr, *afterFaces);
    decoder_ = std::make_unique<TextDecoder>(*faces_);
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

const OneBitPicture* TextRenderer::picture() const {
    return writer_->picture();
}

std::string renderText(std::string_view utf8Text, const RenderOptions& options,
                       const FontImage& font) {
    TextRenderer renderer(options, font);
    std::string out;
    renderer.begin(out);
    renderer.write(utf8Text, out);
    renderer.finish(out);
    const std::string header = renderer.finalHeader();
    out.replace(0, header.size(), header);
    return out;
}

}  // namespace kitvu
