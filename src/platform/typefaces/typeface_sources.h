// Builds the glyph sources of one request: the typeface chosen for the size (or the file
// given), then fontconfig's fallback for what it lacks, with what the user should be told.
// These are the module's own C++ types; the program reaches them through the C table of
// typeface_module.h, and makes the same types on its side from it
// (platform/modules/typeface_loader.h).
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "font/glyph_source.h"
#include "font/typeface_choice.h"

namespace kitvu {

struct TypefaceRequest {
    int size = 16;
    std::string typeface;  // a family or a generic name; empty: the default for the size
    std::string fontFile;  // a font file to read instead; empty: fontconfig chooses
    TypefaceRegion region = TypefaceRegion::simplified;  // the forms the text is written in
};

struct NamedSource {
    std::shared_ptr<const GlyphSource> source;
    std::string name;                             // said with --verbose
    std::function<std::string(char32_t)> nameOf;  // a name for each character, when it varies
};

struct TypefaceSources {
    std::vector<NamedSource> sources;  // in the order they are asked; may be empty
    int16_t lineHeight = 16;
    int baseline = 14;                 // where Unifont's cells are to put their baseline
    std::vector<std::string> notices;  // each said once on standard error, after "kitvu: "
    // Draws the characters of a text ahead on several threads, before the renderer asks for
    // them; may be empty.
    std::function<void(std::span<const char32_t>)> drawAhead;
    std::string problemFile;  // with `problem`: the file it is about, if any
    std::string problem;      // non-empty: nothing can be drawn as asked
    bool choiceKept = false;  // the typeface was chosen by an earlier run (typeface_cache.h)
    bool glyphsKept = false;  // and it draws from the glyphs earlier runs drew
};

// fontconfig's answers are kept in the user's cache folder (typeface_cache.h).
TypefaceSources openTypefaceSources(const TypefaceRequest& request);
// The installed families that hold CJK, one a line: the family, a tab, its kinds. Always asks
// fontconfig.
std::vector<std::string> listInstalledTypefaces(std::string& problem);

}  // namespace kitvu
