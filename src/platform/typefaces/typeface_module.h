// The seam between the program and the typeface module, the shared object that holds the
// FreeType and fontconfig glyph sources and links those libraries. The program opens it at run
// time only when a size or typeface needs it, so that `kitvu render 你好` loads neither. As
// with the window module, program and module come from one build, so C++ types cross the seam
// as they are, and a module is never unloaded once something of it is in use.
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
};

struct TypefaceModule {
    // Raised with every change of this table.
    static constexpr int currentVersion = 3;

    int version = currentVersion;
    TypefaceSources (*openTypeface)(const TypefaceRequest& request) = nullptr;
    // The installed families that hold CJK, one a line: the family, a tab, its kinds.
    std::vector<std::string> (*listTypefaces)(std::string& problem) = nullptr;
};

inline constexpr const char* typefaceModuleEntry = "kitvu_typeface_module";

}  // namespace kitvu

extern "C" __attribute__((visibility("default"))) const kitvu::TypefaceModule*
kitvu_typeface_module();
