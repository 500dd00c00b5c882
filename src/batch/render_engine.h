// The one way in to the renderer for every door (`kitvu render`, the page's text box): the
// door parses the option table's values into a request, settles what it alone knows (the
// width of its terminal, the colours it shows) with settleRenderOptions, opens the glyph
// sources the options need, and hands them over with the options. The engine then takes the
// text in pieces of any size, cut anywhere, and hands its art to the door's sink as it is made;
// at the end it says what it could not show and, for a format whose first bytes are known
// only at the end (SVG's size), what goes over them.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font/default_glyph_sources.h"
#include "font/glyph_chain.h"
#include "options/option_table.h"
#include "platform/typefaces/typeface_sources.h"
#include "render/text_renderer.h"

namespace kitvu {

// What a door knows of where the art goes, for the options the command line left open.
struct RenderSurroundings {
    int width = 80;  // columns when no --width is given (a picture is as wide as its lines)
    int height = 0;  // rows of a vertical page when no --height is given; 0: unbounded
    ColorDepth textDepth = ColorDepth::none;  // the colours of text output
};

// The request's options as the engine draws them, or the usage error that the request's
// options make together (--scale without a picture).
struct SettledOptions {
    RenderOptions options;
    std::string problem;  // non-empty: a usage error, and no options
};
SettledOptions settleRenderOptions(const RenderRequest& request, const RenderSurroundings& around);

// The typefaces opened for a size or a typeface, asked before the default sources.
struct OpenedTypefaces {
    std::vector<NamedSource> sources;
    std::int16_t lineHeight = 16;
    int baseline = 14;  // where the 16-pixel cells put their baseline, scaled
};

// The chain of glyph sources: the default sources, at another size than 16 pixels scaled to
// it with their baseline on the line's; with typefaces, the typefaces first, then the default
// sources scaled onto their line.
std::unique_ptr<GlyphChain> renderGlyphChain(int size, std::vector<NamedGlyphSource> defaults);
std::unique_ptr<GlyphChain> renderGlyphChain(int size, std::vector<NamedGlyphSource> defaults,
                                             const OpenedTypefaces& typefaces);

// Where the art goes, and what could not be shown. take(): with `now`, all of `art` is taken
// and the reader should see it without waiting for more (the input comes slowly, or the text
// has ended); without, the sink may leave `art` as it is, to be handed again with more, so
// that it writes in big pieces. Taken art leaves `art` empty (its room may stay).
class ArtSink {
  public:
    virtual ~ArtSink() = default;
    virtual void take(std::string& art, bool now) = 0;
    // How much the sink gathers before it writes, which the engine keeps room for.
    virtual std::size_t gathers() const { return 0; }
    // The characters of the last piece that no source could show, each once for the whole
    // text, as soon as the piece is drawn: before its art is handed over with `now`.
    virtual void missing(std::span<const MissingCharacter> characters) { (void)characters; }
};

// Gathers all the art in a string.
class StringSink final : public ArtSink {
  public:
    explicit StringSink(std::string& into) : into_(into) {}
    void take(std::string& art, bool now) override;

  private:
    std::string& into_;
};

using DrawAhead = std::function<void(std::span<const char32_t>)>;

// Hands the characters of a piece of the text to a typeface to draw ahead; a character cut off
// at the end of the piece, and bytes that are not UTF-8, are left to be drawn when asked.
void drawAheadOf(std::string_view piece, const DrawAhead& drawAhead);

class RenderEngine {
  public:
    // The chain, the converter and the sink must outlive the engine.
    RenderEngine(const RenderOptions& options, GlyphChain& chain, const FaceConverter* faces,
                 ArtSink& sink);
    // With typefaces that draw ahead: `drawAhead` is given each piece's characters before they
    // are drawn (a door without typefaces, the page, carries none of it).
    RenderEngine(const RenderOptions& options, GlyphChain& chain, const FaceConverter* faces,
                 ArtSink& sink, DrawAhead drawAhead);

    // Lets the sink take the rows of a long line as they are made, not only when the line
    // ends: for a sink that writes as it goes (standard output), so that a line of any length
    // is not held whole. A sink that keeps all the art (the page's) needs none of it.
    void handOnLongLines();
    // Takes the next piece of the text; `now` as for ArtSink::take.
    void write(std::string_view piece, bool now = false);
    // Hands over all the art made so far (before a run ends early).
    void flush();
    // Ends the text: the last line and what follows the art reach the sink.
    void finish();

    // After finish: the bytes that go over the start of the output ("" for most formats).
    std::string finalHeader() const { return renderer_.finalHeader(); }
    // Whether any character of the text could not be shown.
    bool anyMissing() const { return renderer_.anyMissing(); }

  private:
    void start();
    void tellMissing();

    TextRenderer renderer_;
    ArtSink& sink_;
    DrawAhead drawAhead_;
    void (*drawAheadStep_)(std::string_view piece, const DrawAhead& drawAhead) = nullptr;
    std::string pending_;
    bool started_ = false;
};

}  // namespace kitvu
