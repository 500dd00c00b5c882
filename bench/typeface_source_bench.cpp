// What a glyph costs from the FreeType sources: the first rasterisation of a character (each
// iteration a character not drawn before, level-one hanzi in turn) from an outline and from a
// bitmap strike at each size, and the same character again through the renderer, which keeps
// every glyph once drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "codes/utf8.h"
#include "platform/typefaces/drawn_ahead_source.h"
#include "platform/typefaces/freetype_source.h"
#include "render/text_renderer.h"

namespace kitvu {
namespace {

struct Face {
    const char* file;
    int index;
};
// Noto Serif CJK SC (face 2 of its collection) where installed, else AR PL UKai.
const Face outlineFaces[] = {{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2},
                             {"/usr/share/fonts/truetype/arphic/ukai.ttc", 0}};
const Face strike12{"/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf", 0};

// The first 20,000 unified ideographs, U+4E00 on: more than any run draws.
const std::vector<char32_t>& distinctHanzi() {
    static const std::vector<char32_t> hanzi = [] {
        std::vector<char32_t> all;
        for (char32_t c = 0x4E00; c <= 0x9FA5 && all.size() < 20000; ++c) {
            all.push_back(c);
        }
        return all;
    }();
    return hanzi;
}

std::unique_ptr<FreeTypeSource> openFace(const std::vector<Face>& faces, int size) {
    static const std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::start();
    for (const Face& face : faces) {
        std::string problem;
        if (auto source =
                FreeTypeSource::open(library, face.file, face.index, size, {size, 0, 0}, problem)) {
            return source;
        }
    }
    return nullptr;
}

void firstRasterisation(benchmark::State& state, const std::vector<Face>& faces) {
    const int size = static_cast<int>(state.range(0));
    std::unique_ptr<FreeTypeSource> source = openFace(faces, size);
    if (source == nullptr) {
        state.SkipWithError("font not installed");
        return;
    }
    const std::vector<char32_t>& hanzi = distinctHanzi();
    std::size_t next = 0;
    GlyphBitmap glyph;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source->glyph(hanzi[next], glyph));
        next = (next + 1) % hanzi.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FirstRasterisationOutline(benchmark::State& state) {
    firstRasterisation(state, {std::begin(outlineFaces), std::end(outlineFaces)});
}
BENCHMARK(BM_FirstRasterisationOutline)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Arg(48);

void BM_FirstRasterisationStrike(benchmark::State& state) {
    firstRasterisation(state, {strike12});
}
BENCHMARK(BM_FirstRasterisationStrike)->Arg(12);

// The first rasterisation of 3,755 distinct hanzi on the drawing threads, as a run asks for
// them: the text (100,000 hanzi of them in random order, fixed seed) cut into `range(2)` parts
// asked for at once by as many threads, as the renderers of a long text do (1: one renderer);
// each tells its part a piece of `range(1)` characters at a time and then asks for the piece's
// glyphs in order.
void BM_DrawAheadDistinctHanzi(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::size_t piece = static_cast<std::size_t>(state.range(1));
    const std::size_t askers = static_cast<std::size_t>(state.range(2));
    std::vector<char32_t> text;
    std::uint32_t seed = 1;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245 + 12345;
        text.push_back(distinctHanzi()[(seed >> 8) % 3755]);
    }
    const std::size_t part = (text.size() + askers - 1) / askers;
    for (auto _ : state) {
        std::shared_ptr<const FreeTypeSource> source =
            openFace({std::begin(outlineFaces), std::end(outlineFaces)}, size);
        if (source == nullptr) {
            state.SkipWithError("font not installed");
            return;
        }
        DrawnAheadSource ahead(source, [source]() -> std::shared_ptr<const GlyphSource> {
            return source->copy(FreeTypeLibrary::start());
        });
        auto ask = [&](std::span<const char32_t> mine) {
            GlyphBitmap glyph;
            for (std::size_t at = 0; at < mine.size(); at += piece) {
                const std::span<const char32_t> told =
                    mine.subspan(at, std::min(piece, mine.size() - at));
                ahead.drawAhead(told);
                for (const char32_t c : told) {
                    benchmark::DoNotOptimize(ahead.glyph(c, glyph));
                }
            }
        };
        std::vector<std::thread> threads;
        for (std::size_t at = part; at < text.size(); at += part) {
            threads.emplace_back(ask,
                                 std::span(text).subspan(at, std::min(part, text.size() - at)));
        }
        ask(std::span(text).first(std::min(part, text.size())));
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}
BENCHMARK(BM_DrawAheadDistinctHanzi)
    ->Args({12, 1365, 1})
    ->Args({12, 100000, 1})
    ->Args({12, 1365, 8})
    ->Args({48, 1365, 1})
    ->Args({48, 1365, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1,000 hanzi of 100 distinct ones through the whole renderer: after the first hundred, every
// glyph comes from the renderer's own store.
void BM_RenderKeptGlyphs(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::unique_ptr<FreeTypeSource> source =
        openFace({std::begin(outlineFaces), std::end(outlineFaces)}, size);
    if (source == nullptr) {
        state.SkipWithError("font not installed");
        return;
    }
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += utf8::encode(distinctHanzi()[static_cast<std::size_t>(i % 100)]);
        if (i % 10 == 9) {
            text += "\n";
        }
    }
    RenderOptions options;
    options.width = 0;
    TextRenderer renderer(options, std::vector<const GlyphSource*>{source.get()});
    std::string out;
    renderer.begin(out);
    for (auto _ : state) {
        out.clear();
        renderer.write(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RenderKeptGlyphs)->Arg(16)->Arg(48);

}  // namespace
}  // namespace kitvu
