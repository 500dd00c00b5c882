// The text renderer's input: any bytes, cut into pieces anywhere (inside a character too),
// with any style, face, width, alignment and format. Every invalid byte and every missing
// character is reported, never a value beyond Unicode, and a text block comes out whole: in
// the plain pixel style each line of a block is as wide as the others of that block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "font/font_image.h"
#include "fuzz_checks.h"
#include "render/text_renderer.h"

namespace {

const kitvu::FontImage& font() {
    static const kitvu::FontImage made = [] {
        kitvu::FontImage image;
        image.bytes.resize(kitvu::fontImageMinimumSize + 1);
        for (std::size_t i = 0; i < image.bytes.size() - 1; ++i) {
            image.bytes[i] = static_cast<std::uint8_t>((i * 2654435761U) >> 13);
        }
        return image;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    if (size < 4) {
        return 0;
    }
    fuzz::check(!fontImageProblem(font()), "the fuzzers' font is a font");
    RenderOptions options;
    options.style = static_cast<RenderStyle>(data[0] % 5);
    options.face = static_cast<FaceChoice>((data[0] >> 3) % 3);
    options.invert = (data[0] & 0x80) != 0;
    options.width = data[1] % 2 == 0 ? data[1] : 0;
    options.align = static_cast<RenderAlign>(data[2] % 3);
    options.trim = (data[2] & 4) != 0;
    options.crlf = (data[2] & 8) != 0;
    options.format = static_cast<RenderFormat>((data[2] >> 4) % 3);
    const std::size_t piece = 1 + data[3] % 7;

    TextRenderer renderer(options, font());
    std::string out;
    renderer.begin(out);
    for (std::size_t at = 4; at < size; at += piece) {
        const std::size_t length = std::min(piece, size - at);
        renderer.write(std::string_view(reinterpret_cast<const char*>(data + at), length), out);
    }
    renderer.finish(out);
    for (const MissingCharacter& missing : renderer.takeMissing()) {
        fuzz::check(missing.invalidByte ? missing.value <= 0xFF : missing.value <= 0x10FFFF,
                    "a missing character is a byte or a Unicode value");
    }
    if (options.style == RenderStyle::pixels && options.format == RenderFormat::text &&
        !options.trim && options.align == RenderAlign::left) {
        // Sixteen rows a block, each as long as the first of its block.
        std::size_t row = 0;
        std::size_t firstLength = 0;
        std::size_t start = 0;
        while (start < out.size()) {
            std::size_t end = out.find('\n', start);
            fuzz::check(end != std::string::npos, "every row ends with a line end");
            const std::size_t length = end - start;
            if (row % 16 == 0) {
                firstLength = length;
            }
            fuzz::check(length == firstLength, "the rows of a block are alike in length");
            ++row;
            start = end + 1;
        }
        fuzz::check(row % 16 == 0, "blocks of sixteen rows");
    }
    return 0;
}
