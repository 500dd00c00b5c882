// Text in, art out: turns UTF-8 text into text art (or HTML, or SVG) through the renderer's
// stages, each in its own header: decode (render/text_decoder.h) -> faces
// (render/face_stage.h) -> glyphs (render/glyph_stage.h) -> line layout
// (render/line_layout.h) -> effects (render/art_effects.h) -> a format writer
// (render/format_writer.h). Each input line becomes a block of glyph-high pixel rows, glyphs
// side by side with no gap, wrapped between glyphs. The text may arrive in pieces of any size
// (a stream read in chunks, cut anywhere, even inside a character); a block is written as soon
// as it is complete, so memory stays flat however long the input. Pure code: no files, no POSIX.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codes/character_width.h"
#include "font/font_image.h"
#include "font/glyph_source.h"
#include "render/art_block.h"
#include "render/format_writer.h"
#include "render/glyph_stage.h"
#include "render/line_layout.h"
#include "render/render_options.h"

namespace kitvu {

class FaceConverter;
class FaceStage;
class GlyphChain;
class GlyphData;
class LineLayout;
class NfcStage;
class TextDecoder;
class VerticalFormsStage;

// What the renderer draws with. The font and the data must outlive the renderer.
struct RenderFonts {
    const FontImage* font = nullptr;       // kitvu.fnt, asked first
    const GlyphData* glyphData = nullptr;  // kitvu.glyphs; nullptr: kitvu.fnt alone
    // Phrase conversion into the chosen face (OpenCC's tables); nullptr: kitvu.fnt's own forms,
    // one character at a time.
    const FaceConverter* faces = nullptr;
    // Unicode's line breaking rules; nullptr: lines break between any two glyphs.
    LineBreakRules breaks = nullptr;
    // The Japanese forms where they are not in glyphData (the page's, fetched apart).
    const GlyphData* japaneseForms = nullptr;
};

class TextRenderer {
  public:
    // The glyphs of kitvu.fnt alone. The font must have passed fontImageProblem; it must
    // outlive the renderer.
    TextRenderer(const RenderOptions& options, const FontImage& font);
    // kitvu.fnt, then the glyph data, in the forms of the chosen face.
    TextRenderer(const RenderOptions& options, const RenderFonts& fonts);
    // The glyphs of the sources, asked in this order; they must outlive the renderer.
    TextRenderer(const RenderOptions& options, std::vector<const GlyphSource*> sources,
                 const FaceConverter* faces = nullptr, LineBreakRules breaks = nullptr);
    ~TextRenderer();

    // Lets the output take what is written as it is made, pieces of a long line included, so
    // that nothing waits in the string for the end of a write (see FormatWriter::setHandOn).
    void setHandOn(std::function<void(std::string&)> handOn);
    // Writes what comes before the first block (HTML: the <pre>).
    void begin(std::string& out);
    // Takes the next piece of the text; lines end at '\n' (a '\r' is dropped).
    void write(std::string_view text, std::string& out);
    // Ends the last line, if any, and writes what comes after the blocks.
    void finish(std::string& out);

    // Instead of begin(), for a renderer that draws a later part of a text, cut at a line end,
    // whose earlier parts other renderers of the same options drew: what it writes goes on
    // from theirs. Only some formats can be cut so (see continuesArt).
    void continueText(std::string& out);
    // Whether the art of these options can be drawn in parts cut at line ends, each by a
    // renderer of its own, and put together: not where the lines share a page (vertical
    // text), nor SVG, whose places and gradients count from the top.
    static bool continuesArt(const RenderOptions& options);

    // After finish: the bytes to write over the start of the output, where the format knows
    // them only at the end (SVG's size); "" for the others.
    std::string finalHeader() const;

    // What no source could show since the last call, each character once for the whole text.
    std::vector<MissingCharacter> takeMissing();
    bool anyMissing() const;

  private:
    void build(std::vector<const GlyphSource*> sources, const FaceConverter* faces,
               LineBreakRules breaks);

    RenderOptions options_;
    std::unique_ptr<GlyphChain> chain_;
    std::unique_ptr<FormatWriter> writer_;
    std::vector<std::unique_ptr<BlockSink>> effects_;
    std::unique_ptr<LineLayout> layout_;
    std::unique_ptr<GlyphStage> glyphs_;
    std::unique_ptr<VerticalFormsStage> verticalForms_;
    std::unique_ptr<FaceStage> faces_;
    std::unique_ptr<NfcStage> nfc_;
    std::unique_ptr<TextDecoder> decoder_;
};

// The whole text at once: begin, write, finish.
std::string renderText(std::string_view utf8Text, const RenderOptions& options,
                       const FontImage& font);

}  // namespace kitvu
