// A font file given with --font-file: the input after its first byte is written to a file as it
// is (FreeType tells BDF, PCF, TrueType, OpenType and collections apart by their bytes) and drawn
// at the size the first byte chooses, as `kitvu render --font-file` draws, without fontconfig's
// fallback. The file opens or is refused with a reason; every glyph drawn is at most four ems
// wide and as high as its line, and the line is not taller than three ems.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "font/glyph_chain.h"
#include "fuzz_checks.h"
#include "platform/typefaces/freetype_source.h"
#include "platform/typefaces/typeface_sources.h"
#include "render/text_renderer.h"

namespace {

const std::string& fontPath() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern =
            std::string(folder != nullptr ? folder : "/tmp") + "/kitvu-font-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            kitvu::fuzz::fail("a temporary folder for the font file");
        }
        return pattern + "/font";
    }();
    return path;
}

constexpr std::array<int, 8> sizes{8, 12, 13, 16, 20, 24, 32, 48};
constexpr char32_t drawn[] = {U'A', U'g', U' ', U'中', U'国', U'你', U'好', U'\uFFFD'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    if (size < 1) {
        return 0;
    }
    const int pixels = sizes[data[0] % sizes.size()];
    {
        std::ofstream file(fontPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const TypefaceSources sources = openTypefaceSources({pixels, "", fontPath()});
    if (!sources.problem.empty()) {
        fuzz::check(sources.sources.empty(), "a font refused gives no sources");
        return 0;
    }
    fuzz::check(!sources.sources.empty(), "a font taken draws");
    fuzz::check(sources.lineHeight >= 1 && sources.lineHeight <= 3 * pixels,
                "a line is at most three ems high");
    GlyphChain chain(sources.lineHeight);
    chain.add(sources.sources[0].source, sources.sources[0].name);
    for (const char32_t c : drawn) {
        GlyphBitmap glyph;
        if (chain.glyph(c, glyph)) {
            fuzz::check(glyph.height == sources.lineHeight, "a glyph is as high as its line");
            fuzz::check(glyph.width >= 0 && glyph.width <= FreeTypeSource::glyphReach * pixels + 1,
                        "a glyph is at most four ems wide");
            fuzz::check(glyph.rows.size() == static_cast<std::size_t>(glyph.stride()) *
                                                 static_cast<std::size_t>(glyph.height),
                        "a glyph's rows hold its pixels");
        }
    }
    RenderOptions options;
    options.width = 0;
    TextRenderer renderer(options, {&chain});
    std::string out;
    renderer.begin(out);
    renderer.write("Ag 中国\n你好", out);
    renderer.finish(out);
    return 0;
}
