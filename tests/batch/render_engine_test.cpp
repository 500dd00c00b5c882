// The engine that every door drives: the options a door settles, the glyph chain for a size,
// and the art of a text given in pieces, handed to a sink with what could not be shown.
#include "batch/render_engine.h"

#include "support/built_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kitvu {
namespace {

// Keeps each hand-over, and each report of characters not shown, in order.
class RecordingSink final : public ArtSink {
  public:
    // The engine lends its own buffer by reference. Art left uncleared here stays in it, so a
    // later call offers the same bytes again with more behind them.
    void take(std::string& art, bool now) override {
        if (now || art.size() >= gathered) {  // gathers as standard output does
            events.push_back((now ? "now:" : "art:") + art);
            all += art;
            art.clear();
        }
    }
    // Records the code point in decimal, so U+E000 becomes "missing:57344". Sharing one list with
    // the art is what lets a test check which of the two came first.
    void missing(std::span<const MissingCharacter> characters) override {
        for (const MissingCharacter& missing : characters) {
            events.push_back("missing:" + std::to_string(static_cast<unsigned>(missing.value)));
        }
    }

    // Least number of bytes worth taking when the engine does not ask for the art now. A test that
    // wants each offer taken sets it to 1.
    std::size_t gathered = 4096;
    std::vector<std::string> events;
    // The art without the event prefixes, so it can be compared directly with what artOf returns.
    std::string all;
};

// Only the size varies between callers. The face stays asTyped, so the characters are looked up as
// the tests write them.
std::unique_ptr<GlyphChain> builtChain(int size = 16) {
    const RenderFonts& fonts = test::builtRenderFonts();
    return renderGlyphChain(
        size, defaultGlyphSources(*fonts.font, fonts.glyphData, FaceChoice::asTyped, false));
}

// The pieces are views, so the text behind them must outlive the call. The chain and the sink are
// declared before the engine, which is given both, and are therefore destroyed after it.
std::string artOf(const std::vector<std::string_view>& pieces, const RenderOptions& options,
                  int size = 16) {
    const std::unique_ptr<GlyphChain> chain = builtChain(size);
    std::string art;
    StringSink sink(art);
    RenderEngine engine(options, *chain, nullptr, sink);
    for (const std::string_view piece : pieces) {
        engine.write(piece);
    }
    // Art may still be held back after the last write, so the string is complete only once finish
    // has returned.
    engine.finish();
    return art;
}

TEST(RenderEngine, TextInPiecesCutAnywhereIsTheArtOfTheWholeTextInEveryFormat) {
    const std::string text = "你好\n世界 ab\n";
    // (HTML names the art by the text it has seen when its first block is written.)
    for (const RenderFormat format :
         {RenderFormat::text, RenderFormat::svg, RenderFormat::irc, RenderFormat::png}) {
        SCOPED_TRACE(static_cast<int>(format));
        RenderOptions options;
        options.format = format;
        const std::string whole = artOf({text}, options);
        // Two empty results would compare equal below and prove nothing, so an empty one stops the
        // test here.
        ASSERT_FALSE(whole.empty());
        std::vector<std::string_view> bytes;
        // The text is 17 bytes long, so it arrives in 17 writes. "你" alone takes three of them,
        // and the engine must carry its first two bytes over until the third comes.
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes.push_back(std::string_view(text).substr(i, 1));  // inside each character too
        }
        EXPECT_EQ(artOf(bytes, options), whole);
    }
}

TEST(RenderEngine, TheSinkHearsWhatAPieceCannotShowBeforeItsLineIsShownAndTakesAllAtTheEnd) {
    const std::unique_ptr<GlyphChain> chain = builtChain();
    RecordingSink sink;
    RenderOptions options;
    options.width = 0;
    RenderEngine engine(options, *chain, nullptr, sink);
    engine.write("\xEE\x80\x80\n", true);  // U+E000, which no font holds, then a line end
    engine.write("你");
    ASSERT_GE(sink.events.size(), 2u);
    // Holds only if the report is made before the art of the same line is handed over; the other
    // order would put "now:" first.
    EXPECT_EQ(sink.events[0], "missing:" + std::to_string(0xE000u));
    EXPECT_EQ(sink.events[1].rfind("now:", 0), 0u) << "input that comes slowly is shown at once";
    engine.finish();
    // The last art is far below the 4096 bytes the sink waits for, so it would stay in the buffer
    // if finish did not hand it over with now set.
    EXPECT_EQ(sink.events.back().rfind("now:", 0), 0u);
    EXPECT_TRUE(engine.anyMissing());
    // The reference gets the same text in one piece and without now, so hurrying the output must
    // change when bytes arrive but not which bytes.
    EXPECT_EQ(sink.all, artOf({"\xEE\x80\x80\n你"}, options));
}

TEST(RenderEngine, ASinkThatWritesAsItGoesTakesALongLineInPiecesNotWhole) {
    std::string line;
    // 2000 characters with no line end, so the engine cannot rely on a finished line to decide
    // when to hand art on.
    for (int i = 0; i < 2000; ++i) {
        line += "你";
    }
    RenderOptions options;
    options.width = 0;
    for (const bool handOn : {false, true}) {
        SCOPED_TRACE(handOn);
        const std::unique_ptr<GlyphChain> chain = builtChain();
        RecordingSink sink;
        // With a threshold of 1 the sink takes whatever is offered, so the sizes recorded are the
        // engine's choice and not the sink's.
        sink.gathered = 1;
        RenderEngine engine(options, *chain, nullptr, sink);
        if (handOn) {
            engine.handOnLongLines();
        }
        engine.write(line);
        engine.finish();
        std::size_t largest = 0;
        for (const std::string& event : sink.events) {
            largest = std::max(largest, event.size());
        }
        // Compares two truths, so both passes are tested: with handOnLongLines no piece may reach
        // a quarter of the art, and without it some piece must. The four-byte prefix on each event
        // is too small to matter.
        EXPECT_EQ(largest < sink.all.size() / 4, handOn) << sink.events.size() << " pieces";
        EXPECT_EQ(sink.all, artOf({line}, options));
    }
}

TEST(RenderGlyphChain, AtAnotherSizeTheDefaultGlyphsAreScaledToIt) {
    RenderOptions options;
    options.width = 0;
    const std::unique_ptr<GlyphChain> scaled = builtChain(32);
    EXPECT_EQ(scaled->lineHeight(), 32);
    const auto rows = [](const std::string& art) {
        return std::count(art.begin(), art.end(), '\n');
    };
    // One character is drawn at both sizes, so the row count doubles with the glyph height, which
    // the line above pins at 32.
    EXPECT_EQ(rows(artOf({"你"}, options, 32)), 2 * rows(artOf({"你"}, options)));
}

struct SettleCase {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*change)(RenderRequest&);
    int width;  // -1: a usage error
    // The page height expected in effects.height. It is 0 unless the text is vertical and the
    // format takes the door's height.
    int height;
    ColorDepth depth;
};

TEST(SettleRenderOptions, LeavesToTheDoorWhatTheCommandLineLeftOpen) {
    // Three values unlike the ones a command line sets below, so a result of 120, 40 or sixteen
    // shows that the door supplied it.
    const RenderSurroundings around{120, 40, ColorDepth::sixteen};
    const SettleCase cases[] = {
        {"text follows the door", [](RenderRequest&) {}, 120, 0, ColorDepth::sixteen},
        {"a given width stays",
         [](RenderRequest& r) {
             r.options.width = 30;
             // The flag travels with the number: this row expects 30 to survive, where the first
             // row, without the flag, gets the door's 120.
             r.widthGiven = true;
         },
         30, 0, ColorDepth::sixteen},
        {"a picture is as wide as its lines",
         [](RenderRequest& r) { r.options.format = RenderFormat::png; }, 0, 0,
         ColorDepth::trueColor},
        {"html carries its colours",
         [](RenderRequest& r) { r.options.format = RenderFormat::html; }, 120, 0,
         ColorDepth::trueColor},
        {"a vertical page is as high as the door's",
         [](RenderRequest& r) { r.options.effects.vertical = true; }, 120, 40, ColorDepth::sixteen},
        {"an SVG page has no door's height",
         [](RenderRequest& r) {
             r.options.effects.vertical = true;
             r.options.format = RenderFormat::svg;
         },
         0, 0, ColorDepth::trueColor},
        {"--scale enlarges pictures only", [](RenderRequest& r) { r.scale = 2; }, -1, 0,
         ColorDepth::none},
        {"--scale with SVG",
         [](RenderRequest& r) {
             r.scale = 2;
             r.options.format = RenderFormat::svg;
         },
         0, 0, ColorDepth::trueColor},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each row, so that one row's changes cannot reach the next.
        RenderRequest request;
        c.change(request);
        const SettledOptions settled = settleRenderOptions(request, around);
        // A request that is refused has no options to compare, so the height and depth in such a
        // row are fillers that are not read.
        if (c.width < 0) {
            EXPECT_EQ(settled.problem,
                      "--scale enlarges a PNG or SVG picture: give --format=png or svg too");
            continue;
        }
        EXPECT_EQ(settled.problem, "");
        const RenderOptions& options = settled.options;
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.effects.height, c.height);
        EXPECT_EQ(options.effects.depth, c.depth);
    }
}

}  // namespace
}  // namespace kitvu
