// The text renderer's input: any bytes, cut into pieces anywhere (inside a character too),
// with any style, face, width, alignment and format. Every invalid byte and every missing
// character is reported, never a value beyond Unicode, and a text block comes out whole: in
// the plain pixel style each line of a block is as wide as the others of that block. With the
// top bit of the fourth byte set, two more bytes choose effects: flips and turns, frames,
// spacing and line gaps, vertical pages, colours. A PNG's records are whole, one after the
// other, with no ink past a line's width.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_image.h"
#include "fuzz_checks.h"
#include "render/picture_writer.h"
#include "render/text_renderer.h"

namespace {

const kitvu::FontImage& font() {
    static const kitvu::FontImage made = [] {
        std::vector<std::uint8_t> bytes(kitvu::fontImageMinimumSize + 1);
        for (std::size_t i = 0; i < bytes.size() - 1; ++i) {
            bytes[i] = static_cast<std::uint8_t>((i * 2654435761U) >> 13);
        }
        return kitvu::FontImage(std::move(bytes));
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
    std::size_t textStart = 4;
    const bool effects = (data[3] & 0x80) != 0 && size >= 6;
    if (effects) {
        EffectOptions& e = options.effects;
        const unsigned a = data[4];
        const unsigned b = data[5];
        for (unsigned bits = a & 0x3F, n = 0; n < 3; ++n, bits >>= 2) {
            if ((bits & 3) != 0) {
                e.transforms.push_back(static_cast<Transform>((bits + n) % 5));
            }
        }
        if ((a & 0x40) != 0) {
            FrameLayer border;
            border.border = true;
            border.style = static_cast<BorderStyle>(b % 5);
            e.frames.push_back(border);
            FrameLayer padding;
            padding.padding = static_cast<int>(b >> 6);
            e.frames.push_back(padding);
        }
        e.vertical = (a & 0x80) != 0;
        e.height = static_cast<int>(b % 4) * 8;
        e.spacing = static_cast<int>((b >> 2) % 8) * 3 - 12;
        e.lineGap = static_cast<int>((b >> 5) % 4);
        if ((b & 0x80) != 0) {
            e.color.rainbow = (b & 1) != 0;
            e.color.ink = Color{{0xdc, 0x14, 0x3c}, -1};
            e.color.background =
                Color{{0, 0, 0x80}, static_cast<std::int16_t>((b & 2) != 0 ? 4 : -1)};
            e.depth = static_cast<ColorDepth>(1 + b % 3);
        }
        options.format = static_cast<RenderFormat>((data[2] >> 4) % 6);
        textStart = 6;
    }

    TextRenderer renderer(options, font());
    std::string out;
    renderer.begin(out);
    for (std::size_t at = textStart; at < size; at += piece) {
        const std::size_t length = std::min(piece, size - at);
        renderer.write(std::string_view(reinterpret_cast<const char*>(data + at), length), out);
    }
    renderer.finish(out);
    for (const MissingCharacter& missing : renderer.takeMissing()) {
        fuzz::check(missing.invalidByte ? missing.value <= 0xFF : missing.value <= 0x10FFFF,
                    "a missing character is a byte or a Unicode value");
    }
    if (options.format == RenderFormat::png) {
        // Records one after the other, each its head and its rows, no ink past a line's width.
        std::size_t at = 0;
        while (at < out.size()) {
            kitvu::PictureRecordHead head;
            fuzz::check(out.size() - at >= sizeof head, "a record's head is whole");
            std::memcpy(&head, out.data() + at, sizeof head);
            fuzz::check(head.lineWidth >= 0 && head.rows >= 0, "a record's size is a size");
            at += sizeof head;
            fuzz::check(out.size() - at >= head.bodyBytes(), "a record's rows are whole");
            const int spare = head.lineWidth % 8;
            for (std::int32_t row = 0; row < head.rows && spare != 0; ++row) {
                const auto last = static_cast<unsigned char>(
                    out[at + head.rowBytes() * static_cast<std::size_t>(row + 1) - 1]);
                fuzz::check((last & (0xFFu >> spare)) == 0, "no ink past a line's width");
            }
            at += head.bodyBytes();
        }
    }
    if (!effects && options.style == RenderStyle::pixels && options.format == RenderFormat::text &&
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
