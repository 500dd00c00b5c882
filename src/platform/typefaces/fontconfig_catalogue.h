// What fontconfig knows of the installed typefaces: every face with its family, file, whether
// it is an outline and which bitmap strikes it has, and fontconfig's own order of fallback
// fonts for a family at a size. fontconfig reads its usual configuration, or the one
// FONTCONFIG_FILE names (the tests point it at a folder of their own).
#pragma once

#include <fontconfig/fontconfig.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font/glyph_source.h"
#include "font/typeface_choice.h"
#include "platform/typefaces/freetype_source.h"
#include "platform/typefaces/typeface_cache.h"

namespace kitvu {

class FontconfigCatalogue {
  public:
    // Null with `problem` set when fontconfig cannot read its configuration.
    static std::shared_ptr<FontconfigCatalogue> open(std::string& problem);
    ~FontconfigCatalogue();
    FontconfigCatalogue(const FontconfigCatalogue&) = delete;
    FontconfigCatalogue& operator=(const FontconfigCatalogue&) = delete;

    // Every face in its regular weight and upright; strikes embedded in outline fonts are read
    // with FreeType.
    std::vector<InstalledFace> faces(const std::shared_ptr<FreeTypeLibrary>& library) const;
    // The files and folders its answers depend on: the configuration files read and their
    // folders, the font folders, and where a user's would be.
    std::vector<std::string> dependencies() const;

    FcConfig* config() const { return config_; }

  private:
    explicit FontconfigCatalogue(FcConfig* config) : config_(config) {}
    FcConfig* config_;
};

// The characters a font holds, as ranges of code points, first to last, in order.
struct CharacterRanges {
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool holds(char32_t c) const;
    static CharacterRanges of(const FcCharSet* characters);
    // As "first-last first-last ..." in hexadecimal, and back (false: not such a text).
    std::string text() const;
    static bool parse(std::string_view text, CharacterRanges& out);
};

// The characters the typeface lacks, from the fonts fontconfig puts after it for its family at
// the size, the first that holds each one; fonts of bitmaps only take part at their own size.
// Unifont's outlines are left out: kitvu draws Unifont from its own data after this.
//
// Nothing is asked of fontconfig until a character is missing from the typeface: a text that
// the typeface covers costs no fallback at all. fontconfig's order of fonts, with what each
// holds, is kept in `cache` for the next run. It may be asked from several threads at once,
// which take turns (it draws the few characters the typeface lacks).
class FontconfigFallback : public GlyphSource {
  public:
    // `catalogue` opens fontconfig when first called (null: no fallback).
    FontconfigFallback(std::function<std::shared_ptr<FontconfigCatalogue>()> catalogue,
                       std::shared_ptr<FreeTypeLibrary> library, std::string family,
                       TypefaceRegion region, FreeTypeSource::Cells cells,
                       TypefaceCache cache = TypefaceCache(""));
    ~FontconfigFallback() override;

    int16_t lineHeight() const override { return static_cast<int16_t>(cells_.height); }
    bool holds(char32_t c) const override;
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    bool concurrent() const override { return true; }
    // The family of the font that draws c, empty when none.
    std::string familyOf(char32_t c) const;

  private:
    struct Candidate {
        std::string file;
        int index = 0;
        std::string family;
        CharacterRanges characters;
    };
    int fontFor(char32_t c) const;
    // fontconfig's order of fonts for the family, asked the first time it is needed (of the
    // cache, else of fontconfig).
    const std::vector<Candidate>& candidates() const;
    std::string cacheKey() const;
    bool fromCache() const;
    void askFontconfig() const;

    mutable std::mutex mutex_;  // over all that follows
    mutable std::function<std::shared_ptr<FontconfigCatalogue>()> openCatalogue_;
    mutable std::shared_ptr<FontconfigCatalogue> catalogue_;
    std::shared_ptr<FreeTypeLibrary> library_;
    std::string family_;
    TypefaceRegion region_;
    FreeTypeSource::Cells cells_;
    TypefaceCache cache_;
    mutable std::vector<Candidate> candidates_;
    mutable std::map<int, std::unique_ptr<FreeTypeSource>> opened_;  // null: did not open
};

}  // namespace kitvu
