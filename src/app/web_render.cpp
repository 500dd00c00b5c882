// The page's text box: the batch renderer over the font, called from the page with `kitvu
// render`'s own options, which the page offers as the render option table marks them. Beside the
// font the page loads the narrow glyphs (Latin text and its punctuation) and hands them over
// with kitvu_render_take_narrow; the rest of the glyphs beyond kitvu.fnt are not loaded with the
// page: the first time a text needs a character the font and the narrow glyphs lack,
// kitvu_render_wants_glyphs says so, the page fetches them once and hands them over with
// kitvu_render_take_glyphs, and renders again. The art is then what
// `kitvu render` prints for the same text on its standard input; the page normalises the text
// (NFC) itself. Its lines break by Unicode's rules, as libunibreak is compiled in. The faces
// that convert phrases take the command line's tables (kitvu.faces), which the page fetches the
// first time such a face is chosen (kitvu_render_wants_faces, kitvu_render_take_faces); until
// they come, those faces convert one character at a time through the font. Other sizes than
// 16 are the 16-pixel glyphs scaled, as on a machine without installed typefaces.
// kitvu_render_file makes the same art as a file in any of kitvu render's formats: the same
// bytes as kitvu render writes into a file with the same options; for a PNG, the picture's
// records, which the picture encoder (web_picture.cpp, a module the page loads only when a PNG
// is first asked for) turns into the file.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/web_option_lines.h"
#include "batch/render_command_line.h"
#include "batch/render_engine.h"
#include "batch/unicode_line_breaks.h"
#include "codes/utf8.h"
#include "font/default_glyph_sources.h"
#include "font/font_loader.h"
#include "font/glyph_chain.h"
#include "font/glyph_data.h"
#include "options/option_table.h"
#include "render/face_table.h"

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
std::optional<kitvu::GlyphData>& narrowGlyphs() {
    static std::optional<kitvu::GlyphData> data;
    return data;
}
std::optional<kitvu::GlyphData>& japaneseForms() {
    static std::optional<kitvu::GlyphData> data;
    return data;
}

// The phrase faces' tables once the page has handed them over (their bytes kept for the page's
// life), and the converter of each face, made when it is first drawn.
struct PhraseFaces {
    std::optional<kitvu::FaceTable> table;
    std::unique_ptr<kitvu::FaceConverter> converters[3];  // simplified, traditional, Hong Kong
};

PhraseFaces& phraseFaces() {
    static PhraseFaces faces;
    return faces;
}

bool convertsPhrases(kitvu::FaceChoice face) {
    return face == kitvu::FaceChoice::simplified || face == kitvu::FaceChoice::traditional ||
           face == kitvu::FaceChoice::hongkong;
}

// The converter of `face`, as the command line's; nullptr for a face that converts nothing, or
// while the tables have not come.
const kitvu::FaceConverter* faceConverter(kitvu::FaceChoice face) {
    PhraseFaces& faces = phraseFaces();
    if (!convertsPhrases(face) || !faces.table) {
        return nullptr;
    }
    const int which = face == kitvu::FaceChoice::simplified    ? 0
                      : face == kitvu::FaceChoice::traditional ? 1
                                                               : 2;
    static constexpr const char* names[] = {"t2s", "s2tw", "s2hk"};
    if (!faces.converters[which]) {
        faces.converters[which] = faces.table->converter(names[which]);
    }
    return faces.converters[which].get();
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
    std::string missing;  // the characters no glyph shows, in hexadecimal, one after the other
    bool wantsGlyphs = false;
    bool wantsJapanese = false;
    bool wantsFaces = false;
};

Rendered& rendered() {
    static Rendered last;
    return last;
}

// The options one a line (--style=half), parsed as kitvu render parses its command line.
kitvu::ParsedRenderCommandLine parseOptions(std::string_view options, std::string_view format) {
    std::vector<std::string> arguments = kitvu::optionLines(options);
    if (!format.empty()) {
        arguments.emplace_back(format);
    }
    return kitvu::parseRenderCommandLine(arguments);
}

// The art, gathered whole into rendered(), and what the engine cannot show, noted for the page:
// the characters by code in hexadecimal.
class PageSink final : public kitvu::ArtSink {
  public:
    explicit PageSink(Rendered& last) : last_(last) {}
    // All the art at the end, in one piece.
    void take(std::string& art, bool now) override {
        if (now) {
            last_.art.empty() ? last_.art.swap(art) : void(last_.art += art);
            art.clear();
        }
    }
    void missing(std::span<const kitvu::MissingCharacter> characters) override {
        for (const kitvu::MissingCharacter& missing : characters) {
            if (missing.invalidByte) {
                continue;
            }
            // By code, so that a NUL is named too (not through printf, which would add a
            // twentieth to the page's program).
            if (!last_.missing.empty()) {
                last_.missing += ' ';
            }
            bool digits = false;
            for (int shift = 20; shift >= 0; shift -= 4) {
                const unsigned digit = (static_cast<unsigned>(missing.value) >> shift) & 0xF;
                if (digit != 0 || digits || shift == 0) {
                    last_.missing += "0123456789ABCDEF"[digit];
                    digits = true;
                }
            }
            last_.wantsGlyphs = !glyphData();
        }
    }

  private:
    Rendered& last_;
};

// Draws `text` as kitvu render does with the request's options, settled for the page (80
// columns, `textDepth` for text), into rendered().art, noting what it lacks; for a PNG its
// records and for an SVG the art with a placeholder for `header`, which the caller finishes.
// False when the options do not go together (rendered().error says why).
bool draw(std::string_view text, const kitvu::RenderRequest& request, kitvu::ColorDepth textDepth,
          std::string* header) {
    Rendered& last = rendered();
    kitvu::SettledOptions settled = kitvu::settleRenderOptions(request, {80, 0, textDepth});
    if (!settled.problem.empty()) {
        last.error = std::move(settled.problem);
        return false;
    }
    const kitvu::RenderOptions& options = settled.options;
    const kitvu::FaceConverter* converter = faceConverter(options.face);
    // The glyphs kitvu render draws with when no typeface is installed: the font and the glyph
    // data (until they come, the narrow glyphs, which they hold too), scaled to the size.
    const std::optional<kitvu::GlyphData>& data = glyphData() ? glyphData() : narrowGlyphs();
    const std::optional<kitvu::GlyphData>& japanese = japaneseForms();
    const std::unique_ptr<kitvu::GlyphChain> chain = kitvu::renderGlyphChain(
        request.size,
        kitvu::defaultGlyphSources(*font(), data ? &*data : nullptr, options.face,
                                   converter != nullptr, japanese ? &*japanese : nullptr));
    PageSink sink(last);
    kitvu::RenderEngine engine(options, *chain, converter, sink);
    engine.write(text);
    engine.finish();
    if (header != nullptr) {
        *header = engine.finalHeader();
    }
    last.wantsJapanese = options.face == kitvu::FaceChoice::japanese && !japaneseForms();
    last.wantsFaces = convertsPhrases(options.face) && !phraseFaces().table;
    return true;
}

// Starts a call: forgets what the last one made; false when the font could not be read.
bool startCall() {
    Rendered& last = rendered();
    last.art.clear();
    last.missing.clear();
    last.error.clear();
    last.wantsGlyphs = false;
    last.wantsJapanese = false;
    last.wantsFaces = false;
    return font() != nullptr;
}

}  // namespace

// The art of the `length` bytes of UTF-8 at `text` (a NUL among them is drawn as kitvu render
// draws it) as an HTML <pre> with its colours, NUL-terminated UTF-8 that stays valid until the
// next call, for the choices `options`: `kitvu render` options, one a line
// (--style=half); "" when the font could not be read. A bad choice gives its message in
// kitvu_render_error and no art. The options that only pictures take (--scale) are left to
// the downloads.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render(const char* text, int length,
                                                         const char* options) {
    Rendered& last = rendered();
    if (!startCall()) {
        return "";
    }
    kitvu::ParsedRenderCommandLine parsed = parseOptions(options, "--format=html-fragment");
    if (!parsed.error.empty()) {
        last.error = parsed.error;
        return "";
    }
    // The options that only pictures take (--scale) are left to the downloads.
    parsed.request.scale = 1;
    if (!draw(std::string_view(text, static_cast<std::size_t>(length < 0 ? 0 : length)),
              parsed.request, kitvu::ColorDepth::trueColor, nullptr)) {
        return "";
    }
    return last.art.c_str();
}

// The art of the `length` bytes at `text` as the file kitvu render writes with `options` (--format
// among them;
// --color=always for text with a terminal's colours, written as 24-bit colour): its bytes,
// kitvu_render_file_size() of them, valid until the next call; for --format=png the records
// that kitvu_picture_png encodes with the same options. nullptr when the options are not valid
// (kitvu_render_error says why) or the font could not be read.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_render_file(const char* text, int length,
                                                              const char* options) {
    Rendered& last = rendered();
    if (!startCall()) {
        return nullptr;
    }
    const kitvu::ParsedRenderCommandLine parsed = parseOptions(options, "");
    if (!parsed.error.empty()) {
        last.error = parsed.error;
        return nullptr;
    }
    const kitvu::RenderRequest& request = parsed.request;
    if (convertsPhrases(request.options.face) && !phraseFaces().table) {
        // Not the other forms under the face's name.
        last.error = "the phrase faces' tables (kitvu.faces) have not been loaded";
        return nullptr;
    }
    // Text is coloured only when asked for, as into a file; the other formats always.
    const kitvu::ColorDepth textDepth = request.colorWhen == kitvu::ColorWhen::always
                                            ? kitvu::ColorDepth::trueColor
                                            : kitvu::ColorDepth::none;
    std::string header;
    if (!draw(std::string_view(text, static_cast<std::size_t>(length < 0 ? 0 : length)), request,
              textDepth, &header)) {
        return nullptr;
    }
    if (request.options.format == kitvu::RenderFormat::png) {
        return last.art.data();  // the records, which kitvu_picture_png encodes
    }
    // The header the writer knew only at the end goes over its placeholder.
    last.art.replace(0, std::min(header.size(), last.art.size()), header);
    return last.art.data();
}

// The size of what the last kitvu_render_file made.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_file_size() {
    return static_cast<int>(rendered().art.size());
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
        for (const kitvu::OptionEntry& entry : kitvu::optionsOf(kitvu::Command::render)) {
            if (entry.page == kitvu::PageControl::none) {
                continue;
            }
            out += out.size() > 1 ? "," : "";
            out += "{\"name\":" + json(entry.name) + ",\"control\":\"" +
                   controls[static_cast<int>(entry.page)] + "\",\"choices\":[";
            bool first = true;
            for (const std::string_view choice : entry.choices) {
                out += (first ? "" : ",") + json(choice);
                first = false;
            }
            out += "],\"optional\":" +
                   std::string(entry.argument == kitvu::OptionArgument::optional ||
                                       entry.pageOffersNone
                                   ? "true"
                                   : "false") +
                   ",\"minimum\":" + std::to_string(entry.minimum) +
                   ",\"maximum\":" + std::to_string(entry.maximum) +
                   ",\"initial\":" + json(entry.pageDefault) + ",\"help\":" + json(entry.help) +
                   "}";
        }
        return out + "]";
    }();
    return list.c_str();
}

// The characters that the last kitvu_render could not show, as their codes in hexadecimal, one
// space between two.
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

// The same for the narrow glyphs that the page loads with the program.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_take_narrow(std::uint8_t* bytes, int size) {
    return takeGlyphData(bytes, size, narrowGlyphs()) ? 1 : 0;
}

// The same for the Japanese forms.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_take_japanese(std::uint8_t* bytes, int size) {
    return takeGlyphData(bytes, size, japaneseForms()) ? 1 : 0;
}

// 1 when the last call asked for a face that converts phrases and its tables are not there yet.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_wants_faces() {
    return rendered().wantsFaces ? 1 : 0;
}

// Takes the phrase faces' tables the page fetched (kitvu.faces): `bytes` (from malloc) is the
// renderer's from now on. 1 when they serve, 0 (and the bytes freed) when they are not.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_render_take_faces(std::uint8_t* bytes, int size) {
    std::string problem;
    std::optional<kitvu::FaceTable> table =
        kitvu::FaceTable::open({bytes, static_cast<std::size_t>(size < 0 ? 0 : size)}, problem);
    if (!table || !table->converter("s2tw")) {
        std::free(bytes);
        return 0;
    }
    phraseFaces().table = std::move(table);
    return 1;
}
