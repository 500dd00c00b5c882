// A text drawn on several threads in chunks cut at line ends, against one renderer drawing it
// whole: the same bytes for a table of options, what no source holds named in the same order,
// sources that must not serve two threads at once, a write that fails, and texts that end
// without a line end or with CR LF; a page titled by its first line.
#include "batch/parallel_render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "batch/unicode_line_breaks.h"
#include "codes/utf8.h"
#include "font/default_glyph_sources.h"
#include "font/locked_glyph_source.h"
#include "render/color.h"
#include "support/built_fonts.h"

namespace kitvu {
namespace {

using SourceWrap =
    std::function<std::shared_ptr<const GlyphSource>(std::shared_ptr<const GlyphSource>)>;

// Adds the default sources in the order they are listed, each under its own name. A non-empty
// `wrap` replaces each source before it is added; an empty one leaves it as it is. The caller owns
// the chain and must keep it alive as long as a renderer holds the raw pointer to it.
std::unique_ptr<GlyphChain> builtChain(FaceChoice face, const SourceWrap& wrap = {}) {
    const RenderFonts& fonts = test::builtRenderFonts();
    auto chain = std::make_unique<GlyphChain>(16);
    for (NamedGlyphSource& named : defaultGlyphSources(*fonts.font, fonts.glyphData, face, false)) {
        chain->add(wrap ? wrap(named.source) : named.source, named.name);
    }
    return chain;
}

// What the two ways of drawing are compared by: the art byte for byte, and the missing characters
// in the order they were reported.
struct Drawing {
    std::string art;
    std::vector<MissingCharacter> missing;
};

// Makes one string of the list, so that a failed comparison prints both lists and a different
// order counts as a difference. Values are written in decimal: 0x10FFFD comes out as "U+1114109 ".
std::string describe(const std::vector<MissingCharacter>& missing) {
    std::string text;
    for (const MissingCharacter& one : missing) {
        text += (one.invalidByte ? "byte " : "U+") + std::to_string(one.value) + " ";
    }
    return text;
}

// One renderer, the text in the pieces `kitvu render` reads.
Drawing drawnWhole(const std::string& text, const RenderOptions& options) {
    // Declared before the renderer and so destroyed after it; the renderer gets only a raw pointer
    // to the chain.
    std::unique_ptr<GlyphChain> chain = builtChain(options.face);
    TextRenderer renderer(options, {chain.get()}, nullptr, unicodeLineBreaks());
    chain->forgetDrawn();
    Drawing drawing;
    renderer.begin(drawing.art);
    // The step counts bytes, so a cut can fall inside a UTF-8 character or a line, and the
    // renderer has to carry the part it has over to the next write. An empty text makes no write
    // at all, only begin and finish.
    for (std::size_t at = 0; at < text.size(); at += 4096) {
        renderer.write(std::string_view(text).substr(at, 4096), drawing.art);
    }
    renderer.finish(drawing.art);
    // The final header is asked for after finish and laid over the same number of bytes at the
    // start, so it must be as long as the one written there before. drawnInChunks has no such
    // step: for the two to be equal, the art from ParallelRender must already begin with these
    // bytes.
    const std::string header = renderer.finalHeader();
    drawing.art.replace(0, header.size(), header);
    drawing.missing = renderer.takeMissing();
    return drawing;
}

// Limits far below the size of the test texts, so that chunks, pieces and held art all reach them.
// The pieces drawnInChunks feeds by default, 1237 bytes, are no multiple of the 700-byte chunk, so
// input cuts and chunk cuts do not keep step.
ParallelSettings smallChunks() {
    ParallelSettings settings;
    settings.threads = 4;
    settings.chunkBytes = 700;
    settings.chunksInFlight = 6;
    settings.pieceBytes = 3000;
    settings.heldArtBytes = 20000;
    return settings;
}

// Several workers, chunks of a few lines, the text given in pieces cut anywhere.
Drawing drawnInChunks(const std::string& text, const RenderOptions& options,
                      ParallelSettings settings = smallChunks(), const SourceWrap& wrap = {},
                      std::size_t pieces = 1237) {
    // The chain the workers' twins are copied from. `make` and the writing function hold
    // references to this and other locals, which are declared before `parallel` and therefore
    // outlive it.
    std::unique_ptr<GlyphChain> chain = builtChain(options.face, wrap);
    // Gives each pipeline a chain and a renderer of its own, so no two pipelines share drawing
    // state. The renderer points at the chain itself, which is held by pointer, so moving the
    // pipeline does not leave the renderer with a stale address.
    const auto make = [&] {
        RenderPipeline pipeline;
        // Handing back the same pointer makes the twins share the source objects, wrapped ones
        // included. A source that cannot serve two threads therefore has to bring its own lock, as
        // in the test with LockedGlyphSource.
        pipeline.chain = chain->twin([](std::shared_ptr<const GlyphSource> s) { return s; });
        pipeline.renderer = std::make_unique<TextRenderer>(
            options, std::vector<const GlyphSource*>{pipeline.chain.get()}, nullptr,
            unicodeLineBreaks());
        pipeline.chain->forgetDrawn();
        return pipeline;
    };
    Drawing drawing;
    // The writing function appends without a lock, so it counts on being called by one thread at a
    // time and in text order. Returning true asks for more.
    ParallelRender parallel(
        make,
        [&](std::span<const std::string> pieces) {
            for (const std::string& piece : pieces) {
                drawing.art += piece;
            }
            return true;
        },
        settings);
    for (std::size_t at = 0; at < text.size(); at += pieces) {
        parallel.write(std::string_view(text).substr(at, pieces));
    }
    // Only after finish is the art complete and the list of missing characters ready to be taken.
    parallel.finish();
    drawing.missing = parallel.takeMissing();
    return drawing;
}

// Lines of every kind, some wider than 40 columns: hanzi, Latin words, kana and hangul, empty
// lines, a tab, a combining mark, a zero-width space, invalid UTF-8 and characters no source
// holds, first met in different chunks.
std::string mixedText(int lines) {
    static const std::vector<std::string> kinds = {
        "春眠不觉晓，处处闻啼鸟。",
        "Hello, world: the quick brown fox jumps",
        "",
        "こんにちは 안녕하세요 👍",
        "a\tb\u0301 c\u200bd",
        "夜来风雨声，花落知多少",
        "bad \xFF byte and \xE4\xB8 cut",
        "“引号”——省略…",
    };
    // Three characters outside the kinds above, so that a report in the wrong order can be told
    // from the right one.
    static const std::vector<std::string> missing = {"\U0010FFFD", "\U0003FFFD", "\U000EFFFD"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += kinds[static_cast<std::size_t>(i) % kinds.size()];
        if (i % 37 == 36) {
            text += missing[static_cast<std::size_t>(i / 37) % missing.size()];
        }
        text += "\n";
    }
    return text;
}

// Width is set to 0, unwrapped, before `change` runs, so a case that wants wrapping can still set
// its own. The lambdas passed here must capture nothing, or they would not convert to a function
// pointer.
RenderOptions with(void (*change)(RenderOptions&)) {
    RenderOptions options;
    options.width = 0;
    change(options);
    return options;
}

TEST(ParallelRender, ChunksDrawnOnSeveralThreadsGiveTheBytesOfOneRenderer) {
    struct Case {
        const char* name;
        RenderOptions options;
    };
    const std::vector<Case> cases = {
        {"pixels, unwrapped", with([](RenderOptions&) {})},
        {"wrapped at 40, centred, trimmed", with([](RenderOptions& o) {
             o.width = 40;
             o.align = RenderAlign::center;
             o.trim = true;
         })},
        {"right at 100", with([](RenderOptions& o) {
             o.width = 100;
             o.align = RenderAlign::right;
         })},
        {"wide, inverted", with([](RenderOptions& o) {
             o.style = RenderStyle::wide;
             o.invert = true;
         })},
        {"half, CR LF", with([](RenderOptions& o) {
             o.style = RenderStyle::half;
             o.crlf = true;
         })},
        {"quadrant at 50", with([](RenderOptions& o) {
             o.style = RenderStyle::quadrant;
             o.width = 50;
         })},
        {"braille", with([](RenderOptions& o) { o.style = RenderStyle::braille; })},
        {"html page, rainbow", with([](RenderOptions& o) {
             o.format = RenderFormat::html;
             o.effects.color.rainbow = true;
         })},
        {"html fragment", with([](RenderOptions& o) { o.format = RenderFormat::htmlFragment; })},
        {"irc, metal", with([](RenderOptions& o) {
             o.format = RenderFormat::irc;
             o.effects.color.metal = true;
         })},
        {"ansi gradient, vertical", with([](RenderOptions& o) {
             o.effects.depth = ColorDepth::trueColor;
             o.effects.color.gradient = {*parseColor("red"), *parseColor("blue")};
             o.effects.color.direction = GradientDirection::vertical;
         })},
        {"16 colours, rainbow, rounded border", with([](RenderOptions& o) {
             o.effects.depth = ColorDepth::sixteen;
             o.effects.color.rainbow = true;
             o.effects.frames = {{true, BorderStyle::rounded, 0}};
         })},
        {"padding inside a border", with([](RenderOptions& o) {
             o.effects.frames = {{false, BorderStyle::single, 2}, {true, BorderStyle::heavy, 0}};
         })},
        {"flipped, turned", with([](RenderOptions& o) {
             o.effects.transforms = {Transform::flip, Transform::rotate90};
         })},
        {"spacing at 90", with([](RenderOptions& o) {
             o.effects.spacing = 2;
             o.width = 90;
         })},
        {"overlap, line gap", with([](RenderOptions& o) {
             o.effects.spacing = -3;
             o.effects.lineGap = 3;
         })},
        {"full width, Japanese forms", with([](RenderOptions& o) {
             o.fullWidth = true;
             o.face = FaceChoice::japanese;
         })},
        {"png records, trimmed, centred at 300", with([](RenderOptions& o) {
             o.format = RenderFormat::png;
             o.trim = true;
             o.width = 300;
             o.align = RenderAlign::center;
         })},
        {"png records, spacing, flopped", with([](RenderOptions& o) {
             o.format = RenderFormat::png;
             o.effects.spacing = 3;
             o.effects.transforms = {Transform::flop};
         })},
    };
    // About 7,950 bytes, or roughly eleven chunks of 700.
    const std::string text = mixedText(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A precondition of the comparison: options whose art cannot be continued from one chunk
        // to the next do not belong in this table.
        ASSERT_TRUE(TextRenderer::continuesArt(c.options));
        const Drawing whole = drawnWhole(text, c.options);
        const Drawing chunks = drawnInChunks(text, c.options);
        // The sizes are compared first because they print as two numbers. The art itself is
        // compared as a bool, so that a failure does not print all of it.
        EXPECT_EQ(chunks.art.size(), whole.art.size());
        EXPECT_TRUE(chunks.art == whole.art);
        EXPECT_EQ(describe(chunks.missing), describe(whole.missing));
    }
}

TEST(ParallelRender, VerticalTextAndSvgAreNotCut) {
    RenderOptions vertical;
    vertical.effects.vertical = true;
    EXPECT_FALSE(TextRenderer::continuesArt(vertical));
    RenderOptions svg;
    svg.format = RenderFormat::svg;
    EXPECT_FALSE(TextRenderer::continuesArt(svg));
}

TEST(ParallelRender, TextsEndingWithoutALineEndOrInCrLfDrawAsWhole) {
    const std::string text = mixedText(120);
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // The first text loses its last line end and gains a character; with CR LF, a cut between
    // pieces can part the CR from its LF. The long line, 2,000 bytes, has no line end where a
    // 700-byte chunk would want one. With the empty text, write is never called, so what surrounds
    // the art must come without it.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"no line end at the end", text.substr(0, text.size() - 1) + "末"},
        {"CR LF", crlf},
        {"one long line", std::string(2000, 'x') + "\n" + text},
        {"nothing", ""},
        {"line ends only", std::string(900, '\n')},
    };
    for (const RenderFormat format : {RenderFormat::html, RenderFormat::png}) {
        RenderOptions options = with([](RenderOptions&) {});
        options.format = format;
        for (const auto& [name, input] : texts) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(drawnInChunks(input, options).art == drawnWhole(input, options).art);
        }
    }
}

// Chunks of the size a run takes, of a text of known length (fewer workers), with little room
// for art held: the workers wait for room and end at different times.
TEST(ParallelRender, ChunksOfTheRunsSizeWithLittleRoomGiveTheBytesOfOneRenderer) {
    const std::string text = mixedText(1200);
    ParallelSettings settings = smallChunks();
    // Read from a fresh ParallelSettings, so the test follows the default if it changes. The room
    // for held art stays at the 20,000 bytes of smallChunks.
    settings.chunkBytes = ParallelSettings{}.chunkBytes;
    settings.textBytes = text.size();
    for (const RenderFormat format : {RenderFormat::text, RenderFormat::html, RenderFormat::png}) {
        SCOPED_TRACE(static_cast<int>(format));
        RenderOptions options = with([](RenderOptions& o) { o.style = RenderStyle::half; });
        options.format = format;
        const Drawing whole = drawnWhole(text, options);
        const Drawing chunks = drawnInChunks(text, options, settings);
        EXPECT_TRUE(chunks.art == whole.art);
        EXPECT_EQ(describe(chunks.missing), describe(whole.missing));
    }
}

// A page is named by its first line, however the text is cut into pieces and chunks: here a
// line longer than the first chunk, of which the title takes 200 characters, and one shorter.
TEST(ParallelRender, APageIsTitledByItsFirstLineAsOneRendererTitlesIt) {
    struct Case {
        const char* name;
        std::string firstLine;
        const char* title;
    };
    // 1,560 bytes, so the first line ends well past the 700 bytes of a small chunk.
    const std::string longLine = std::string(60, '\x01') + std::string(1500, 'x');
    const std::vector<Case> cases = {
        {"short", "\x01名 字\r", "<title>名 字</title>"},
        {"long", longLine, "xxxxxxxx\u2026</title>"},
        {"empty", "", "<title>kitvu</title>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.firstLine + "\n";
        for (int i = 0; i < 400; ++i) {
            text += std::string(60, '\x01') + (i % 2 == 0 ? "名" : "字") + "\n";
        }
        const RenderOptions options = with([](RenderOptions& o) { o.format = RenderFormat::html; });
        const std::string whole = drawnWhole(text, options).art;
        // The single renderer is checked against the expected title first; otherwise two equal but
        // wrong pages would pass.
        ASSERT_NE(whole.find(c.title), std::string::npos);
        // One byte at a time splits every multi-byte character; at 333 bytes the long first line
        // takes five pieces; 4096 holds it whole with lines after it.
        for (const std::size_t pieces : {std::size_t{1}, std::size_t{333}, std::size_t{4096}}) {
            SCOPED_TRACE(pieces);
            const std::string chunks = drawnInChunks(text, options, smallChunks(), {}, pieces).art;
            // The start of the page, where the title stands, is compared as text so that a failure
            // shows it.
            EXPECT_EQ(chunks.substr(0, 400), whole.substr(0, 400));
            EXPECT_TRUE(chunks == whole);
        }
    }
}

// A source that says it must not be asked from two threads at once, and counts if it is.
class OneThreadSource final : public GlyphSource {
  public:
    OneThreadSource(std::shared_ptr<const GlyphSource> source, std::atomic<int>& overlaps)
        : source_(std::move(source)), overlaps_(overlaps) {}
    // Passed on without the counter, so overlapping calls of this method are not noticed.
    std::int16_t lineHeight() const override { return source_->lineHeight(); }
    // The guard lives until the inner call has returned, so the whole lookup counts as being
    // inside.
    bool holds(char32_t c) const override {
        const Inside inside(*this);
        return source_->holds(c);
    }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        const Inside inside(*this);
        return source_->glyph(c, out);
    }

  private:
    // Notices overlap but does not prevent it. fetch_add returns the count before the addition:
    // the first thread gets 0, and a second one arriving before the first has left gets 1 and
    // raises `overlaps_`. The destructor takes the thread off again on every way out.
    struct Inside {
        explicit Inside(const OneThreadSource& s) : source(s) {
            if (source.inside_.fetch_add(1) != 0) {
                ++source.overlaps_;
            }
        }
        ~Inside() { source.inside_.fetch_sub(1); }
        const OneThreadSource& source;
    };
    std::shared_ptr<const GlyphSource> source_;
    // Belongs to the test and is shared by all the wrapped sources, while `inside_` is counted per
    // source. Two threads in two different sources are thus not an overlap.
    std::atomic<int>& overlaps_;
    mutable std::atomic<int> inside_{0};
};

TEST(ParallelRender, SourcesForOneThreadAreAskedUnderOneLock) {
    // Every character new to each line, so that the workers look glyphs up all along.
    std::string text;
    // 6,000 different hanzi, eight to a line. U+4E00 is itself divisible by 8, so the first line
    // holds that character alone, and the text ends without a line end.
    for (char32_t c = 0x4E00; c < 0x4E00 + 6000; ++c) {
        text += utf8::encode(c);
        text += c % 8 == 0 ? "\n" : "";
    }
    std::atomic<int> overlaps{0};
    // One mutex for all the sources, not one each.
    auto lock = std::make_shared<std::mutex>();
    const SourceWrap oneThread = [&](std::shared_ptr<const GlyphSource> source) {
        return std::make_shared<OneThreadSource>(std::move(source), overlaps);
    };
    // The lock goes outside and the counter inside. The other way round, threads waiting for the
    // lock would already be counted as inside, and overlaps would be reported where there are
    // none.
    const SourceWrap locked = [&](std::shared_ptr<const GlyphSource> source) {
        return std::make_shared<LockedGlyphSource>(oneThread(std::move(source)), lock);
    };
    const RenderOptions options = with([](RenderOptions&) {});
    const Drawing chunks = drawnInChunks(text, options, smallChunks(), locked);
    EXPECT_EQ(overlaps.load(), 0);
    // The whole drawing uses the plain sources, so this also shows that the wrappers change
    // nothing in the art.
    EXPECT_TRUE(chunks.art == drawnWhole(text, options).art);
}

TEST(ParallelRender, AWriteThatFailsStopsTheRunAndThrowsTheRestAway) {
    const std::string text = mixedText(2000);
    const RenderOptions options = with([](RenderOptions&) {});
    std::unique_ptr<GlyphChain> chain = builtChain(options.face);
    int writes = 0;
    std::size_t written = 0;
    ParallelRender parallel(
        [&] {
            RenderPipeline pipeline;
            pipeline.chain = chain->twin([](std::shared_ptr<const GlyphSource> s) { return s; });
            pipeline.renderer = std::make_unique<TextRenderer>(
                options, std::vector<const GlyphSource*>{pipeline.chain.get()}, nullptr);
            return pipeline;
        },
        [&](std::span<const std::string> pieces) {
            for (const std::string& piece : pieces) {
                written += piece.size();
            }
            // True for the first two writes, false for the third, whose bytes are already counted
            // in `written`.
            return ++writes < 3;
        },
        smallChunks());
    // Asking stopped() ends the feeding early, but the whole text may have been given before the
    // failure shows, so the checks wait until after finish.
    for (std::size_t at = 0; at < text.size() && !parallel.stopped(); at += 4096) {
        parallel.write(std::string_view(text).substr(at, 4096));
    }
    parallel.finish();
    EXPECT_TRUE(parallel.stopped());
    // Exactly three: once the function has returned false, it must not be called again, not even
    // by finish.
    EXPECT_EQ(writes, 3);
    EXPECT_LT(written, drawnWhole(text, options).art.size());
}

}  // namespace
}  // namespace kitvu
