/*
 * Turns one request into an ordered list of glyph sources plus the line height, baseline and
 * notices that go with them. The face comes from one of three places: the font file the request
 * names, a choice read back from the cache, or a fresh choice among fontconfig's faces, which is
 * then written to the cache. The chosen face is opened as the first source, and its metrics
 * replace the defaults before the fallback source is built from them. Problems travel as text in
 * the result: a non-empty `problem` comes with an early return and no sources.
 */
#include "platform/typefaces/typeface_sources.h"

#include <cstdio>
#include <optional>

#include "codes/shown_value.h"
#include "font/glyph_cells.h"
#include "font/typeface_choice.h"
#include "platform/typefaces/drawn_ahead_source.h"
#include "platform/typefaces/fontconfig_catalogue.h"
#include "platform/typefaces/freetype_source.h"
#include "platform/typefaces/kept_glyphs_source.h"
#include "platform/typefaces/typeface_cache.h"

namespace kitvu {

namespace {

// Changes ASCII letters only. The bytes of a UTF-8 name beyond ASCII pass through as they are, so
// a Chinese family name matches only byte for byte.
std::string lowered(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return s;
}

// The face of a file given by name, described as the chooser needs it: the first face, or
// in a collection the one of the family `family` names (any case). It is kept open in `kept`
// to draw with.
bool describeFile(const std::shared_ptr<FreeTypeLibrary>& library, const std::string& file,
                  const std::string& family, InstalledFace& face, std::unique_ptr<FontFace>& kept,
                  std::string& problem) {
    std::unique_ptr<FontFace> current = FontFace::open(library, file, 0, problem);
    if (current == nullptr) {
        return false;
    }
    // Names of the faces passed over, gathered for the error text. For a collection of A and B
    // asked for "b", index 0 puts "A" here and opens face 1, which matches and leaves with
    // face.index 1.
    std::string families;
    for (FT_Long index = 0;; ++index) {
        const FT_Face opened = current->handle();
        const FT_Long faces = opened->num_faces;
        // A face without a family name goes by its file's path, so the comparison and the error
        // text have something to show.
        face.family = opened->family_name != nullptr && opened->family_name[0] != '\0'
                          ? opened->family_name
                          : file;
        if (!family.empty() && lowered(face.family) != lowered(family)) {
            families += (families.empty() ? "" : ", ") + face.family;
            // Replacing `current` ends the old face, so `opened` must not be used after this; the
            // next turn of the loop fetches the handle again.
            current = index + 1 < faces ? current->another(library, static_cast<int>(index + 1))
                                        : nullptr;
            if (current == nullptr) {
                problem =
                    "holds no face of the family \"" + family + "\" (it holds " + families + ")";
                return false;
            }
            continue;
        }
        face.file = file;
        face.index = static_cast<int>(index);
        face.scalable = FT_IS_SCALABLE(opened);
        for (int s = 0; s < opened->num_fixed_sizes; ++s) {
            face.strikes.push_back(strikePixels(opened->available_sizes[s]));
        }
        // An outline face needs no strikes, but a bitmap face without a usable one could never
        // draw. `kept` is still unset on this way out, as on every other failure.
        if (!face.scalable && strikesOf(face).empty()) {
            problem = "holds no glyphs of any size";
            return false;
        }
        kept = std::move(current);
        return true;
    }
}

// The typeface's name stands last because it may hold spaces. The font file is left out: a request
// that names one never consults the kept choices.
std::string choiceKey(const TypefaceRequest& request) {
    return "choice size=" + std::to_string(request.size) +
           " region=" + std::to_string(static_cast<int>(request.region)) + " " +
           fontconfigEnvironmentKey(FcGetVersion()) + " typeface=" + request.typeface;
}

// A choice as the cache keeps it: "face INDEX SCALABLE DRAWSIZE FILE", the family and the
// notice; or "none DRAWSIZE" and the notice, when no typeface draws.
std::vector<std::string> choiceLines(const TypefaceChoice& choice) {
    // The notice takes a line even when empty, so the count alone, two lines or three, separates
    // the forms for keptChoice().
    if (choice.face == nullptr) {
        return {"none " + std::to_string(choice.drawSize), choice.notice};
    }
    // The path ends its line because it may hold spaces; the three numbers before it do not.
    return {"face " + std::to_string(choice.face->index) + " " +
                (choice.face->scalable ? "1 " : "0 ") + std::to_string(choice.drawSize) + " " +
                choice.face->file,
            choice.face->family, choice.notice};
}

// The choice of kept lines, its face in `face`; false when they are not such lines.
bool keptChoice(const std::vector<std::string>& lines, InstalledFace& face,
                TypefaceChoice& choice) {
    // Nothing is written to `face` or `choice` until a whole form has matched, so refused lines
    // leave both untouched.
    int index = 0;
    int scalable = 0;
    int drawSize = 0;
    int read = 0;
    // %n stores how many characters were read and is not counted in sscanf's result. "none 16"
    // reads 7 of 7 and passes, while "none 16x" reads 7 of 8 and is refused. For a face, `read`
    // must stop short of the end, or the path would be empty.
    if (lines.size() == 2 && std::sscanf(lines[0].c_str(), "none %d%n", &drawSize, &read) == 1 &&
        static_cast<std::size_t>(read) == lines[0].size() && drawSize > 0) {
        choice.face = nullptr;
    } else if (lines.size() == 3 &&
               std::sscanf(lines[0].c_str(), "face %d %d %d %n", &index, &scalable, &drawSize,
                           &read) == 3 &&
               read > 0 && static_cast<std::size_t>(read) < lines[0].size() && index >= 0 &&
               drawSize > 0) {
        // With "face 0 1 16 /a b.ttf", `read` is 12, just past the blank after 16, so the path
        // keeps its own space.
        face.file = lines[0].substr(static_cast<std::size_t>(read));
        face.index = index;
        face.scalable = scalable != 0;
        face.family = lines[1];
        face.holdsCjk = true;
        // A plain pointer to the caller's object: `face` has to outlive every use of `choice`.
        choice.face = &face;
    } else {
        return false;
    }
    choice.drawSize = drawSize;
    choice.notice = lines.back();
    return true;
}

}  // namespace

TypefaceSources openTypefaceSources(const TypefaceRequest& request) {
    TypefaceSources out;
    // These defaults stand when no typeface is chosen; otherwise the opened face's own values
    // replace them.
    out.lineHeight = static_cast<int16_t>(request.size);
    out.baseline = cellBaseline(request.size);
    const std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::start();
    if (library == nullptr) {
        out.problem = "FreeType cannot start";
        return out;
    }
    std::string problem;
    const TypefaceCache cache = TypefaceCache::ofUser();
    // Stays null for a font file or a kept choice; the fallback then opens fontconfig itself,
    // further down.
    std::shared_ptr<FontconfigCatalogue> catalogue;
    std::vector<InstalledFace> faces;
    TypefaceChoice choice;
    InstalledFace fileFace;
    std::unique_ptr<FontFace> fileFaceOpened;
    if (!request.fontFile.empty()) {
        if (!describeFile(library, request.fontFile, request.typeface, fileFace, fileFaceOpened,
                          problem)) {
            out.problemFile = request.fontFile;
            out.problem = problem;
            return out;
        }
        // By the face itself, not by its family's name, which may be none or a generic one.
        choice = chooseSizeOf(request.size, fileFace);
        if (!choice.error.empty()) {
            out.problemFile = request.fontFile;
            out.problem = choice.error;
            return out;
        }
    } else if (const std::optional<std::vector<std::string>> kept =
                   cache.read("choice", choiceKey(request));
               kept && keptChoice(*kept, fileFace, choice)) {
        out.choiceKept = true;
    } else {
        // Without fontconfig the chooser still runs, on an empty list, and its error or notice is
        // what gets reported.
        choice = {};
        catalogue = FontconfigCatalogue::open(problem);
        if (catalogue != nullptr) {
            faces = catalogue->faces(library);
        }
        choice = chooseTypeface(request.size, request.typeface, faces, request.region);
        if (!choice.error.empty()) {
            out.problem = choice.error;
            return out;
        }
        // A choice made without fontconfig is not kept, nor is one that ended in an error. The
        // chosen font's file joins the paths the entry depends on.
        if (catalogue != nullptr) {
            std::vector<std::string> paths = catalogue->dependencies();
            if (choice.face != nullptr) {
                paths.push_back(choice.face->file);
            }
            cache.write("choice", choiceKey(request), choiceLines(choice), paths);
        }
    }
    // The notice is part of the kept lines, so a run that reuses a choice repeats what the first
    // one said.
    if (!choice.notice.empty()) {
        out.notices.push_back(choice.notice);
    }
    std::string family;
    if (choice.face != nullptr && request.fontFile.empty()) {
        // A typeface fontconfig chose draws from the glyphs earlier runs drew with it.
        std::shared_ptr<KeptGlyphsSource> kept =
            KeptGlyphsSource::open(cache, library, choice.face->file, choice.face->index,
                                   choice.drawSize, request.size, problem);
        if (kept == nullptr) {
            out.problemFile = choice.face->file;
            out.problem = problem;
            return out;
        }
        out.glyphsKept = kept->fromCache();
        out.baseline = kept->baseline();
        out.lineHeight = kept->lineHeight();
        family = choice.face->family;
        // The null second argument means there is no way to copy the face for other threads, and
        // `drawAhead` stays empty, which tells the caller there is no text to pass ahead.
        if (kept->drawsFromStrike()) {
            out.sources.push_back(
                {std::make_shared<DrawnAheadSource>(std::move(kept), nullptr), family, {}});
        } else {
            // The threads that draw ahead each open the face anew, with a FreeType of their own.
            auto copy = [kept]() -> std::shared_ptr<const GlyphSource> {
                // Either may be null, and then the thread gets no copy.
                const std::shared_ptr<const FreeTypeSource> face = kept->face();
                const std::shared_ptr<FreeTypeLibrary> own = FreeTypeLibrary::start();
                return face != nullptr && own != nullptr ? face->copy(own) : nullptr;
            };
            auto ahead = std::make_shared<DrawnAheadSource>(kept, copy);
            // The closure shares ownership of the very object placed in `sources`, so what it
            // draws is there when the renderer asks.
            out.drawAhead = [ahead](std::span<const char32_t> text) { ahead->drawAhead(text); };
            out.sources.push_back({ahead, family, {}});
        }
    } else if (choice.face != nullptr) {
        // Only a request with a font file gets here. The face describeFile() opened is handed
        // over, and `fileFaceOpened` is empty from then on.
        std::shared_ptr<const FreeTypeSource> primary =
            fileFaceOpened != nullptr
                ? FreeTypeSource::open(std::move(fileFaceOpened), choice.drawSize,
                                       {request.size, 0, 0}, problem)
                : FreeTypeSource::open(library, choice.face->file, choice.face->index,
                                       choice.drawSize, {request.size, 0, 0}, problem);
        if (primary == nullptr) {
            out.problemFile = choice.face->file;
            out.problem = problem;
            return out;
        }
        if (!request.fontFile.empty() && !primary->holdsCjk()) {
            out.notices.push_back(shownValue(request.fontFile) +
                                  " holds no Chinese, Japanese or Korean characters; those "
                                  "come from the fonts that fontconfig offers");
        }
        out.baseline = primary->baseline();
        out.lineHeight = primary->lineHeight();
        family = choice.face->family;
        // Copies for the threads that draw ahead, each with a FreeType of its own, all over the
        // one mapping of the font.
        auto copy = [primary]() -> std::shared_ptr<const GlyphSource> {
            const std::shared_ptr<FreeTypeLibrary> own = FreeTypeLibrary::start();
            return own != nullptr ? primary->copy(own) : nullptr;
        };
        // A strike's glyphs are copied, not rasterised: no threads for them, and no text to be
        // told of.
        if (primary->drawsFromStrike()) {
            // Kept as drawn, for the renderers of several threads that each ask for them.
            out.sources.push_back(
                {std::make_shared<DrawnAheadSource>(std::move(primary), nullptr), family, {}});
        } else {
            // `primary` is shared with the copying closure, which keeps the face alive as long as
            // copies may be asked for.
            auto ahead = std::make_shared<DrawnAheadSource>(primary, copy);
            out.drawAhead = [ahead](std::span<const char32_t> text) { ahead->drawAhead(text); };
            out.sources.push_back({ahead, family, {}});
        }
    }
    // Added last, so it is asked after the chosen face, and built only now because its cells take
    // the line height and baseline settled above. With no face chosen, `sources` stays empty.
    if (choice.face != nullptr) {
        // Captures the catalogue by value: one opened for the choice is reused, otherwise
        // fontconfig is opened when this is called.
        auto openCatalogue = [catalogue] {
            std::string ignored;  // no fontconfig: no fallback, the rest still draws
            return catalogue != nullptr ? catalogue : FontconfigCatalogue::open(ignored);
        };
        auto fallback = std::make_shared<FontconfigFallback>(
            openCatalogue, library, family, request.region,
            FreeTypeSource::Cells{request.size, out.lineHeight, out.baseline}, cache);
        // The name is general because the family differs by character; the function gives the one
        // used for `c`.
        out.sources.push_back({fallback, "fontconfig's fallback",
                               [fallback](char32_t c) { return fallback->familyOf(c); }});
    }
    return out;
}

// Either failure returns an empty list, so the caller has to look at `problem` to tell it from a
// system without such fonts.
std::vector<std::string> listInstalledTypefaces(std::string& problem) {
    const std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::start();
    if (library == nullptr) {
        problem = "FreeType cannot start";
        return {};
    }
    const std::shared_ptr<FontconfigCatalogue> catalogue = FontconfigCatalogue::open(problem);
    if (catalogue == nullptr) {
        return {};
    }
    return typefaceListing(catalogue->faces(library));
}

}  // namespace kitvu
