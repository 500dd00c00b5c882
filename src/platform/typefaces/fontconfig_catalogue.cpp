/*
 * Lists the installed fonts through fontconfig and finds, for a character, the installed font that
 * holds it. The fallback sets up its ordered list of fonts at the first question: it reads the
 * list from the cache, or else has fontconfig sort the fonts and writes the result back. Each font
 * in the list carries its characters as sorted ranges, so a lookup opens no font; glyph() opens a
 * font only when it comes to draw from it. The list and the opened fonts are shared by the asking
 * threads, so holds(), glyph() and familyOf() take the mutex before they touch them.
 */
#include "platform/typefaces/fontconfig_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/typefaces/strike_tables.h"

namespace kitvu {

namespace {

// Reads the first value of `object`. The pattern owns the string it hands out, so it is copied
// here and outlives the pattern; a missing value becomes "", which the callers take as a reason to
// pass a font over.
std::string stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) {
        return "";
    }
    return reinterpret_cast<const char*>(value);
}

int intOf(FcPattern* pattern, const char* object, int otherwise) {
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : otherwise;
}

// A language that differs only in its territory counts as held too, since only FcLangDifferentLang
// is refused.
bool holdsCjkLanguage(FcPattern* pattern) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) != FcResultMatch) {
        return false;
    }
    for (const char* language : {"zh-cn", "zh-tw", "ja", "ko"}) {
        if (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) !=
            FcLangDifferentLang) {
            return true;
        }
    }
    return false;
}

bool isUnifont(const std::string& family) {
    return family.rfind("Unifont", 0) == 0;
}

}  // namespace

// `problem` is written only on failure. The configuration loaded here belongs to the catalogue,
// whose destructor releases it.
std::shared_ptr<FontconfigCatalogue> FontconfigCatalogue::open(std::string& problem) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        problem = "fontconfig cannot read its configuration";
        return nullptr;
    }
    return std::shared_ptr<FontconfigCatalogue>(new FontconfigCatalogue(config));
}

FontconfigCatalogue::~FontconfigCatalogue() {
    FcConfigDestroy(config_);
}

// Works in two passes: the first collects the upright faces and the smallest distance from regular
// weight in each family, the second keeps the faces at that distance. A family with only medium
// (100) and bold (200) has distances 20 and 120 from regular (80), so its medium face is kept.
std::vector<InstalledFace> FontconfigCatalogue::faces(
    const std::shared_ptr<FreeTypeLibrary>& library) const {
    FcPattern* any = FcPatternCreate();
    // The empty pattern matches every font, and the list returns only the properties named here,
    // so a property read in the loop below has to be named here as well.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SCALABLE,
                                            FC_PIXEL_SIZE, FC_LANG, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(config_, any, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    struct Listed {
        InstalledFace face;
        int weightDistance;
    };
    std::vector<Listed> listed;
    std::map<std::string, int> closestWeight;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcPattern* pattern = set->fonts[i];
        // A font that tells no slant counts as upright; italic and oblique ones are left out.
        if (intOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN) {
            continue;
        }
        Listed entry;
        entry.face.family = stringOf(pattern, FC_FAMILY);
        entry.face.file = stringOf(pattern, FC_FILE);
        entry.face.index = intOf(pattern, FC_INDEX, 0);
        // Stays false when fontconfig does not tell, and the face is then treated as a bitmap
        // font.
        FcBool scalable = FcFalse;
        FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable);
        entry.face.scalable = scalable == FcTrue;
        entry.face.holdsCjk = holdsCjkLanguage(pattern);
        if (entry.face.family.empty() || entry.face.file.empty()) {
            continue;
        }
        double pixels = 0;
        if (!entry.face.scalable &&
            FcPatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch) {
            // A size beyond any strike is none (strikesOf drops it).
            entry.face.strikes.push_back(
                pixels >= 1 && pixels <= largestStrike ? static_cast<int>(std::lround(pixels)) : 0);
        }
        // Finding the embedded strikes means reading the font file, so that is put off until the
        // function is called. It captures the library, file and index by value because it may run
        // long after this loop and its entry are gone.
        if (entry.face.scalable && entry.face.holdsCjk) {
            // fontconfig does not say which strikes an outline font embeds; FreeType does.
            entry.face.embeddedStrikes = [library, file = entry.face.file,
                                          index = entry.face.index] {
                std::vector<int> strikes;
                std::string unread;  // a file FreeType cannot read embeds no strike to use
                // Asked first, so that a font which cannot embed strikes is not opened through
                // FreeType.
                if (!mayEmbedStrikes(file, index)) {
                    return strikes;
                }
                if (const std::unique_ptr<FontFace> opened =
                        FontFace::open(library, file, index, unread)) {
                    const FT_Face face = opened->handle();
                    for (int s = 0; s < face->num_fixed_sizes; ++s) {
                        strikes.push_back(strikePixels(face->available_sizes[s]));
                    }
                }
                return strikes;
            };
        }
        entry.weightDistance =
            std::abs(intOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR);
        // emplace leaves an existing distance alone, so a family seen before is lowered by hand
        // when this face is closer to regular.
        auto [place, fresh] = closestWeight.emplace(entry.face.family, entry.weightDistance);
        if (!fresh && entry.weightDistance < place->second) {
            place->second = entry.weightDistance;
        }
        listed.push_back(std::move(entry));
    }
    if (set != nullptr) {
        FcFontSetDestroy(set);
    }
    std::vector<InstalledFace> faces;
    for (Listed& entry : listed) {
        // The smallest distance is final only once all fonts were seen, hence the second loop.
        // Faces that tie are all kept.
        if (entry.weightDistance == closestWeight[entry.face.family]) {
            faces.push_back(std::move(entry.face));
        }
    }
    return faces;
}

// The paths that the answers of fontconfig depend on: its configuration files and directories, the
// font directories, and the common ones. askFontconfig() stores them with the cached order.
std::vector<std::string> FontconfigCatalogue::dependencies() const {
    std::vector<std::string> paths;
    for (FcStrList* list : {FcConfigGetConfigFiles(config_), FcConfigGetConfigDirs(config_),
                            FcConfigGetFontDirs(config_)}) {
        while (const FcChar8* path = FcStrListNext(list)) {
            paths.emplace_back(reinterpret_cast<const char*>(path));
        }
        FcStrListDone(list);
    }
    for (std::string& place : commonDependencies()) {
        paths.push_back(std::move(place));
    }
    return paths;
}

// Needs the ranges sorted and disjoint, as of() and parse() leave them. With 41-5a and 61-7a, the
// search for 60 stops at 61-7a, which starts after 60, so it is not held.
bool CharacterRanges::holds(char32_t c) const {
    // The first range that ends at or after c.
    const auto range = std::lower_bound(
        ranges.begin(), ranges.end(), c,
        [](const std::pair<char32_t, char32_t>& r, char32_t wanted) { return r.second < wanted; });
    return range != ranges.end() && range->first <= c;
}

// fontconfig gives the set as pages of 256 characters in rising order, one bit a character. Going
// through the bits upwards makes the ranges sorted and disjoint.
CharacterRanges CharacterRanges::of(const FcCharSet* characters) {
    CharacterRanges out;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 page = FcCharSetFirstPage(characters, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(characters, map, &next)) {
        for (FcChar32 bit = 0; bit < 32 * FC_CHARSET_MAP_SIZE; ++bit) {
            if ((map[bit / 32] >> (bit % 32) & 1) == 0) {
                continue;
            }
            const char32_t c = static_cast<char32_t>(page + bit);
            // Joins neighbours across pages as well: 4ff at the end of one page and 500 at the
            // start of the next make one range.
            if (!out.ranges.empty() && out.ranges.back().second + 1 == c) {
                out.ranges.back().second = c;
            } else {
                out.ranges.emplace_back(c, c);
            }
        }
    }
    return out;
}

// Writes the form that parse() reads, such as "41-5a 61-7a"; no ranges give an empty text.
std::string CharacterRanges::text() const {
    std::string out;
    char range[32];
    for (const auto& [first, last] : ranges) {
        std::snprintf(range, sizeof range, "%s%x-%x", out.empty() ? "" : " ",
                      static_cast<unsigned>(first), static_cast<unsigned>(last));
        out += range;
    }
    return out;
}

// Accepts only what text() could have laid out: hexadecimal pairs, one space between them, rising
// and without overlap, which holds() relies on. An empty text is a valid empty set. On false,
// `out` may hold the ranges read so far, so the caller must drop it.
bool CharacterRanges::parse(std::string_view text, CharacterRanges& out) {
    out.ranges.clear();
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // Read without sscanf: an outline font holds a few thousand ranges, read at every start.
    auto number = [&](unsigned& value) {
        const std::from_chars_result read = std::from_chars(at, end, value, 16);
        if (read.ec != std::errc() || read.ptr == at) {
            return false;
        }
        at = read.ptr;
        return true;
    };
    while (at < end) {
        unsigned first = 0;
        unsigned last = 0;
        // The order of the tests matters: each moves `at` forward, and the end is checked before a
        // character is read. "5a-41" fails because it runs backwards, "41-5a 50-60" because the
        // second range starts inside the first.
        if (!number(first) || at == end || *at++ != '-' || !number(last) || first > last ||
            last > 0x10FFFF || (!out.ranges.empty() && first <= out.ranges.back().second) ||
            (at != end && *at++ != ' ')) {
            return false;
        }
        out.ranges.emplace_back(first, last);
    }
    // A space after the last range was consumed by the loop as a separator, so it is refused here.
    return text.empty() || text.back() != ' ';
}

// Opens nothing: fontconfig and the cache are asked at the first lookup.
FontconfigFallback::FontconfigFallback(
    std::function<std::shared_ptr<FontconfigCatalogue>()> catalogue,
    std::shared_ptr<FreeTypeLibrary> library, std::string family, TypefaceRegion region,
    FreeTypeSource::Cells cells, TypefaceCache cache)
    : openCatalogue_(std::move(catalogue)),
      library_(std::move(library)),
      family_(std::move(family)),
      region_(region),
      cells_(cells),
      cache_(std::move(cache)) {}

FontconfigFallback::~FontconfigFallback() = default;

// Call with the mutex held. A set `openCatalogue_` means the list is still to be made; clearing it
// afterwards marks the work done, even when no catalogue could be opened, so a failure is not
// tried again by this object.
const std::vector<FontconfigFallback::Candidate>& FontconfigFallback::candidates() const {
    if (!openCatalogue_) {
        return candidates_;
    }
    if (!fromCache()) {
        askFontconfig();
    }
    openCatalogue_ = nullptr;
    return candidates_;
}

// Whatever changes the order or choice of fonts has to be in the key, or a list made for another
// size, region or family would be taken for this one.
std::string FontconfigFallback::cacheKey() const {
    return "fallback size=" + std::to_string(cells_.size) +
           " height=" + std::to_string(cells_.height) +
           " region=" + std::to_string(static_cast<int>(region_)) + " " +
           fontconfigEnvironmentKey(FcGetVersion()) + " family=" + family_;
}

// Each font of the order as three lines: "INDEX FILE", its family, its characters.
bool FontconfigFallback::fromCache() const {
    const std::optional<std::vector<std::string>> lines = cache_.read("fallback", cacheKey());
    if (!lines || lines->size() % 3 != 0) {
        return false;
    }
    std::vector<Candidate> kept;
    for (std::size_t at = 0; at < lines->size(); at += 3) {
        Candidate candidate;
        const std::string& place = (*lines)[at];
        // Only the first space separates, so file names may contain spaces: "2 /fonts/My Font.ttf"
        // gives index 2 and the file "/fonts/My Font.ttf".
        const std::size_t space = place.find(' ');
        char* end = nullptr;
        const long index = std::strtol(place.c_str(), &end, 10);
        if (space == std::string::npos || end != place.c_str() + space || index < 0 ||
            !CharacterRanges::parse((*lines)[at + 2], candidate.characters)) {
            return false;
        }
        candidate.index = static_cast<int>(index);
        candidate.file = place.substr(space + 1);
        candidate.family = (*lines)[at + 1];
        kept.push_back(std::move(candidate));
    }
    // Taken over only when every entry was sound. A bad one leaves `candidates_` empty for
    // askFontconfig(), which appends to it.
    candidates_ = std::move(kept);
    return true;
}

void FontconfigFallback::askFontconfig() const {
    catalogue_ = openCatalogue_();
    // Nothing is written to the cache here, so a failure to open fontconfig is not remembered as
    // an empty list.
    if (catalogue_ == nullptr) {
        return;
    }
    FcPattern* pattern = FcPatternCreate();
    if (!family_.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
    }
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, cells_.size);
    // The fallback in the forms of the text's region, as a browser asks for the page's language.
    const char* language = region_ == TypefaceRegion::taiwan     ? "zh-tw"
                           : region_ == TypefaceRegion::hongkong ? "zh-hk"
                           : region_ == TypefaceRegion::japan    ? "ja"
                                                                 : "zh-cn";
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcLangSetDestroy(languages);
    // The configuration's rules come first, then the defaults for what is still unset; FcFontSort
    // expects both to have been applied.
    FcConfigSubstitute(catalogue_->config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims the list: a font that adds no character to those before it is left out. The
    // order is that of preference, and fontFor() and glyph() follow it.
    FcFontSet* sorted = FcFontSort(catalogue_->config(), pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    std::set<std::pair<std::string, int>> seen;
    for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        Candidate candidate;
        candidate.file = stringOf(font, FC_FILE);
        candidate.index = intOf(font, FC_INDEX, 0);
        candidate.family = stringOf(font, FC_FAMILY);
        FcBool scalable = FcFalse;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        double pixels = 0;
        // An outline font fits every size, a bitmap font only its own. For cells of size 16, a
        // font of 15.6 pixels rounds to 16 and fits, one of 15.4 does not.
        const bool atSize = scalable == FcTrue ||
                            (FcPatternGetDouble(font, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch &&
                             std::lround(pixels) == cells_.size);
        FcCharSet* characters = nullptr;
        // The test for duplicates stands last because it also records the font: an entry refused
        // for its size must not block a later one with the same file and index.
        if (!atSize || candidate.file.empty() || isUnifont(candidate.family) ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
            !seen.emplace(candidate.file, candidate.index).second) {
            continue;
        }
        // `characters` belongs to the sorted set, so it is turned into ranges before that set is
        // destroyed.
        candidate.characters = CharacterRanges::of(characters);
        candidates_.push_back(std::move(candidate));
    }
    if (sorted != nullptr) {
        FcFontSetDestroy(sorted);
    }
    std::vector<std::string> lines;
    // Must keep to the three lines a font, in this order, that fromCache() reads.
    for (const Candidate& candidate : candidates_) {
        lines.push_back(std::to_string(candidate.index) + " " + candidate.file);
        lines.push_back(candidate.family);
        lines.push_back(candidate.characters.text());
    }
    cache_.write("fallback", cacheKey(), lines, catalogue_->dependencies());
}

// The first font in order that lists c, or -1. Call with the mutex held, since the first call
// fills the list.
int FontconfigFallback::fontFor(char32_t c) const {
    const std::vector<Candidate>& fonts = candidates();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].characters.holds(c)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Answers from the character sets alone and opens no font.
bool FontconfigFallback::holds(char32_t c) const {
    const std::lock_guard lock(mutex_);
    return fontFor(c) >= 0;
}

bool FontconfigFallback::glyph(char32_t c, GlyphBitmap& out) const {
    const std::lock_guard lock(mutex_);
    // Called for its effect: it fills `candidates_`, which the loop then reads.
    candidates();
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        if (!candidates_[i].characters.holds(c)) {
            continue;
        }
        // The entry is made before the font is opened, so a font that fails stays as a null entry
        // and is not opened again for the next character.
        auto [place, fresh] = opened_.try_emplace(static_cast<int>(i));
        if (fresh) {
            std::string problem;
            place->second = FreeTypeSource::open(
                library_, candidates_[i].file, candidates_[i].index, cells_.size, cells_, problem);
        }
        // A font that does not open is passed over, as fontconfig's own users do.
        if (place->second != nullptr && place->second->glyph(c, out)) {
            return true;
        }
    }
    return false;
}

// Names the first font that lists c, without opening it; glyph() moves on to a later font when
// that one cannot draw c. Empty when no font lists it.
std::string FontconfigFallback::familyOf(char32_t c) const {
    const std::lock_guard lock(mutex_);
    const int font = fontFor(c);
    return font >= 0 ? candidates_[static_cast<std::size_t>(font)].family : "";
}

}  // namespace kitvu
