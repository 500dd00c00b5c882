// The plain stages of kitvu render on one thread, from text to the bytes of the art: decoding,
// composing, glyphs, line breaks and layout, and the cell writer of each style, with kitvu.fnt
// and the glyph data of the build. The renderer is kept from one iteration to the next, as
// through a long text, so that its glyphs are looked up once; the first look-ups are measured
// apart, at the 16 pixels of the fonts and scaled to 32 and 48 (Unifont's glyphs enlarged).
// Items are characters; bytes are those of the art.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "batch/unicode_line_breaks.h"
#include "codes/utf8.h"
#include "font/default_glyph_sources.h"
#include "font/font_loader.h"
#include "font/glyph_chain.h"
#include "font/glyph_characters.h"
#include "font/glyph_data.h"
#include "font/scaled_source.h"
#include "platform/posix/font_file.h"
#include "render/text_renderer.h"

namespace kitvu {
namespace {

struct BuiltFonts {
    std::optional<FontImage> font;
    std::optional<MappedFile> mapping;
    std::optional<GlyphData> data;
};

// kitvu.fnt and kitvu.glyphs of the build the benchmark belongs to.
const BuiltFonts& builtFonts() {
    static const BuiltFonts fonts = [] {
        BuiltFonts loaded;
        auto font = loadFontImage(std::string(KITVU_BENCH_BUILD_DIR) + "/kitvu.fnt");
        if (auto* image = std::get_if<FontImage>(&font)) {
            loaded.font = std::move(*image);
        }
        std::string problem;
        if (std::optional<MappedFile> mapping =
                mapFontFile(std::string(KITVU_BENCH_BUILD_DIR) + "/kitvu.glyphs", problem)) {
            loaded.mapping.emplace(std::move(*mapping));
            loaded.data = GlyphData::open(loaded.mapping->bytes(), problem);
        }
        return loaded;
    }();
    return fonts;
}

enum class Text { hanzi, mixed };

// 10,000 characters in lines of about 40 columns (a fixed random mix): level-one hanzi alone,
// or hanzi, kana, hangul and Latin words as bench/render_mixed_text.sh makes them.
std::string textOf(Text kind, int total = 10000) {
    std::mt19937 random(1);
    std::vector<char32_t> hanzi;
    for (std::int16_t glyph = 659; glyph <= 4418; ++glyph) {
        hanzi.push_back(glyphCharacter(0, glyph));
    }
    const std::vector<std::string> words = {"the",  "quick", "brown", "fox",     "render",
                                            "text", "art",   "kitvu", "Unicode", "hello"};
    std::string text;
    int count = 0;
    int columns = 0;
    while (count < total) {
        std::string piece;
        const unsigned pick = kind == Text::hanzi ? 0 : random() % 10;
        if (pick < 4) {
            piece = utf8::encode(hanzi[random() % hanzi.size()]);
            columns += 2;
            count += 1;
        } else if (pick < 6) {
            piece = utf8::encode(static_cast<char32_t>(0x3041 + random() % 0x53));
            columns += 2;
            count += 1;
        } else if (pick < 8) {
            piece = utf8::encode(static_cast<char32_t>(0xAC00 + random() % 11172));
            columns += 2;
            count += 1;
        } else {
            piece = " " + words[random() % words.size()] + " ";
            columns += static_cast<int>(piece.size());
            count += static_cast<int>(piece.size());
        }
        text += piece;
        if (columns >= 40) {
            text += "\n";
            columns = 0;
        }
    }
    return text + "\n";
}

std::unique_ptr<GlyphChain> chainOf(const BuiltFonts& fonts) {
    auto chain = std::make_unique<GlyphChain>(16);
    for (NamedGlyphSource& named :
         defaultGlyphSources(*fonts.font, fonts.data ? &*fonts.data : nullptr, FaceChoice::asTyped,
                             false, nullptr)) {
        chain->add(std::move(named.source), std::move(named.name));
    }
    return chain;
}

RenderOptions optionsOf(RenderStyle style, int width) {
    RenderOptions options;
    options.style = style;
    options.width = width;
    options.ink = style == RenderStyle::wide ? "\u2588" : "#";
    return options;
}

// args: style, text (0 hanzi, 1 mixed), width (0: lines never wrapped)
void BM_RenderPlainText(benchmark::State& state) {
    const BuiltFonts& fonts = builtFonts();
    if (!fonts.font) {
        state.SkipWithError("kitvu.fnt not built");
        return;
    }
    const auto style = static_cast<RenderStyle>(state.range(0));
    const std::string text = textOf(state.range(1) == 0 ? Text::hanzi : Text::mixed);
    const std::unique_ptr<GlyphChain> chain = chainOf(fonts);
    TextRenderer renderer(optionsOf(style, static_cast<int>(state.range(2))),
                          std::vector<const GlyphSource*>{chain.get()}, nullptr,
                          unicodeLineBreaks());
    std::string out;
    renderer.begin(out);
    renderer.write(text, out);  // every glyph looked up before the measure
    std::size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        renderer.write(text, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RenderPlainText)
    ->ArgNames({"style", "mixed", "width"})
    ->Args({static_cast<int>(RenderStyle::pixels), 0, 80})
    ->Args({static_cast<int>(RenderStyle::pixels), 1, 80})
    ->Args({static_cast<int>(RenderStyle::pixels), 0, 0})
    ->Args({static_cast<int>(RenderStyle::wide), 1, 80})
    ->Args({static_cast<int>(RenderStyle::half), 1, 80})
    ->Args({static_cast<int>(RenderStyle::quadrant), 1, 80})
    ->Args({static_cast<int>(RenderStyle::braille), 1, 80});

// A fresh renderer each iteration: the 3,755 level-one hanzi, each looked up (and scaled) once.
void BM_FirstLookUps(benchmark::State& state) {
    const BuiltFonts& fonts = builtFonts();
    if (!fonts.font) {
        state.SkipWithError("kitvu.fnt not built");
        return;
    }
    const auto size = static_cast<std::int16_t>(state.range(0));
    std::string text;
    for (std::int16_t glyph = 659; glyph <= 4418; ++glyph) {
        text += utf8::encode(glyphCharacter(0, glyph));
        if (glyph % 10 == 0) {
            text += "\n";
        }
    }
    const std::shared_ptr<const GlyphSource> chain = chainOf(fonts);
    const ScaledSource scaled(chain, size, size);
    const GlyphSource* source = size == 16 ? chain.get() : &scaled;
    for (auto _ : state) {
        TextRenderer renderer(optionsOf(RenderStyle::pixels, 0),
                              std::vector<const GlyphSource*>{source});
        std::string out;
        renderer.begin(out);
        renderer.write(text, out);
        renderer.finish(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 3760);
}
BENCHMARK(BM_FirstLookUps)
    ->ArgName("size")
    ->Arg(16)
    ->Arg(32)
    ->Arg(48)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kitvu
