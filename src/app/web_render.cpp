// The page's text box: the batch renderer over the preloaded font, called from the page with
// `kitvu render`'s own options, which the page offers as the render option table marks them.
// The glyphs beyond kitvu.fnt are not loaded with the page: the first time a text needs a
// character the font lacks, kitvu_render_wants_glyphs says so, the page fetches them once and
// hands them over with kitvu_render_take_glyphs, and renders again. The art is then what
// `kitvu render` prints for the same text on its standard input; the page normalises the text
// (NFC) itself, and as the browser build has neither OpenCC nor libunibreak, its faces convert
// one character at a time through the font and its lines break between any two glyphs.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/render_command_line.h"
#include "app/render_option_table.h"
#include "codes/utf8.h"
#include "font/font_loader.h"
#include "font/glyph_data.h"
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

// The glyph data and the Japanese forms once the page has handed them over; their bytes are
// kept for the page's life.
std::optional<kitvu::GlyphData>& glyphData() {
    static std::optional<kitvu::GlyphData> data;
    return data;
}
std::optional<kitvu::GlyphData>& japaneseForms() {
    static std::optional<kitvu::GlyphData> data;
    return data;
}

// Opens the bytes the page fetched as glyph data (the bytes are the renderer's from then on).
bool takeGlyphData(std::uint8_t* bytes, int size, std::optional<kitvu::GlyphData>& into) {
    std::string problem;
    std::optional<kitvu::GlyphData> data =
        kitvu::GlyphData::open({bytes, static_cast<std::size_t>(size < 0 ? 0 : size)}, problem);
    if (!data) {
        std::free(bytes);
        return false;
    }
    into = std::move(data);
    return true;
}

// A string as a JSON string.
std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// What the last call made; the page copies it out before the next call.
struct Rendered {
    std::string art;
    std::string error;
    std::string missing;  // the characters no glyph shows, UTF-8, one after the other
    bool wantsGlyphs = false;
    bool wantsJapanese = false;
};

Rendered& rendered() {
    static Rendered last;
    return last;
}

}  // namespace

// The art of UTF-8 `text` as an HTML <pre> with its colours, NUL-terminated UTF-8 that stays
// valid until the next call, for the choices `options`: `kitvu render` options, one a line
// (--style=half); "" when the font could not be read. A bad choice gives its message in
// kitvu_render_missing and no art.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render(const char* text, const char* options) {
    Rendered& last = rendered();
    last.art.clear();
    last.missing.clear();
    last.error.clear();
    last.wantsGlyphs = false;
    last.wantsJapanese = false;
    const kitvu::FontImage* image = font();
    if (image == nullptr) {
        return "";
    }
    std::vector<std::string> arguments;
    for (std::string_view rest = options; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        if (end != 0) {
            arguments.emplace_back(rest.substr(0, end));
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    arguments.emplace_back("--format=html-fragment");
    const kitvu::ParsedRenderCommandLine parsed = kitvu::parseRenderCommandLine(arguments);
    if (!parsed.error.empty()) {
        last.error = parsed.error;
        return "";
    }
    kitvu::RenderOptions renderOptions = parsed.request.options;
    if (!parsed.request.widthGiven) {
        renderOptions.width = 80;
    }
    const std::optional<kitvu::GlyphData>& data = glyphData();
    const std::optional<kitvu::GlyphData>& japanese = japaneseForms();
    last.wantsJapanese = renderOptions.face == kitvu::FaceChoice::japanese && !japanese;
    kitvu::TextRenderer renderer(
        renderOptions, kitvu::RenderFonts{image, data ? &*data : nullptr, nullptr, nullptr,
                                          japanese ? &*japanese : nullptr});
    renderer.begin(last.art);
    renderer.write(text, last.art);
    renderer.finish(last.art);
    for (const kitvu::MissingCharacter& missing : renderer.takeMissing()) {
        if (!missing.invalidByte) {
            kitvu::utf8::append(last.missing, missing.value);
            last.wantsGlyphs = !data;
        }
    }
    return last.art.c_str();
}

// Why the last kitvu_render made no art ("" when it did).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render_error() {
    return rendered().error.c_str();
}

// The choices the page's text box offers, from the render option table, as JSON: a list of
// {name, control, choices, optional, minimum, maximum, initial, help}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render_choices() {
    static const std::string list = [] {
        static constexpr const char* controls[] = {"", "select", "number", "checkbox", "text"};
        std::string out = "[";
        for (const kitvu::RenderOptionEntry& entry : kitvu::renderOptionTable()) {
            if (entry.page == kitvu::PageControl::none) {
                continue;
            }
            out += out.size() > 1 ? "," : "";
            out += "{\"name\":" + json(entry.name) + ",\"control\":\"" +
                   controls[static_cast<int>(entry.page)] + "\",\"choices\":[";
            bool first = true;
            for (const std::string_view choice : entry.choices) {
                // The page has no OpenCC: it leaves out the face that needs it rather than draw
                // other forms under its name.
                if (entry.name == "face" && choice == "hongkong") {
                    continue;
                }
                out += (first ? "" : ",") + json(choice);
                first = false;
            }
            out +=
                "],\"optional\":" +
                std::string(entry.argument == kitvu::OptionArgument::optional ? "true" : "false") +
                ",\"minimum\":" + std::to_string(entry.minimum) +
                ",\"maximum\":" + std::to_string(entry.maximum) +
                ",\"initial\":" + json(entry.pageDefault) + ",\"help\":" + json(entry.help) + "}";
        }
        return out + "]";
    }();
    return list.c_str();
}

// The characters that the last kitvu_render could not show.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render_missing() {
    return rendered().missing.c_str();
}

// 1 when the last kitvu_render lacked characters and the glyph data has not been handed over.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_wants_glyphs() {
    return rendered().wantsGlyphs ? 1 : 0;
}

// 1 when the last kitvu_render asked for the Japanese face and its forms are not there yet.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_wants_japanese() {
    return rendered().wantsJapanese ? 1 : 0;
}

// Takes the glyph data the page fetched: `bytes` (from malloc) is the renderer's from now on.
// 1 when it serves, 0 (and the bytes freed) when it is not glyph data.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_take_glyphs(std::uint8_t* bytes, int size) {
    return takeGlyphData(bytes, size, glyphData()) ? 1 : 0;
}

// The same for the Japanese forms.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_take_japanese(std::uint8_t* bytes, int size) {
    return takeGlyphData(bytes, size, japaneseForms()) ? 1 : 0;
}
