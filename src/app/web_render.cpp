// The page's text box: the batch renderer over the preloaded font, called from the page with
// the choices that `kitvu render` takes as --style, --face and --width. The art is exactly what
// `kitvu render` prints for the same text on its standard input.
#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "codes/utf8.h"
#include "font/font_loader.h"
#include "render/text_renderer.h"

namespace {

// The font, read from the in-memory file system on the first call.
const kitvu::FontImage* font() {
    static const std::optional<kitvu::FontImage> image = []() -> std::optional<kitvu::FontImage> {
        std::variant<kitvu::FontImage, std::string> loaded = kitvu::loadFontImage("/kitvu.fnt");
        if (kitvu::FontImage* read = std::get_if<kitvu::FontImage>(&loaded)) {
            return std::move(*read);
        }
        return std::nullopt;
    }();
    return image ? &*image : nullptr;
}

kitvu::RenderStyle styleNamed(std::string_view name) {
    if (name == "wide") {
        return kitvu::RenderStyle::wide;
    }
    if (name == "half") {
        return kitvu::RenderStyle::half;
    }
    if (name == "quadrant") {
        return kitvu::RenderStyle::quadrant;
    }
    if (name == "braille") {
        return kitvu::RenderStyle::braille;
    }
    return kitvu::RenderStyle::pixels;
}

kitvu::FaceChoice faceNamed(std::string_view name) {
    if (name == "simplified") {
        return kitvu::FaceChoice::simplified;
    }
    if (name == "traditional") {
        return kitvu::FaceChoice::traditional;
    }
    return kitvu::FaceChoice::asTyped;
}

// What the last call made; the page copies it out before the next call.
struct Rendered {
    std::string art;
    std::string missing;  // the characters the font lacks, UTF-8, one after the other
};

Rendered& rendered() {
    static Rendered last;
    return last;
}

}  // namespace

// The art of UTF-8 `text`, NUL-terminated UTF-8 that stays valid until the next call; "" when
// the font could not be read. Width 0 never wraps.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render(const char* text, const char* style,
                                                         const char* face, int width) {
    Rendered& last = rendered();
    last.art.clear();
    last.missing.clear();
    const kitvu::FontImage* image = font();
    if (image == nullptr) {
        return "";
    }
    kitvu::RenderOptions options;
    options.style = styleNamed(style);
    options.face = faceNamed(face);
    options.width = width < 0 ? 0 : width;
    kitvu::TextRenderer renderer(options, *image);
    renderer.begin(last.art);
    renderer.write(text, last.art);
    renderer.finish(last.art);
    for (const kitvu::MissingCharacter& missing : renderer.takeMissing()) {
        if (!missing.invalidByte) {
            kitvu::utf8::append(last.missing, missing.value);
        }
    }
    return last.art.c_str();
}

// The characters that the last kitvu_render could not show.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render_missing() {
    return rendered().missing.c_str();
}
