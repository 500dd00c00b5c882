/*
 * Serves glyphs from the rows an earlier run left in the cache, and falls back on a FreeType face
 * opened when first needed. open() either parses the entry into kept_ or opens the face at once to
 * learn its cells. After that holds() and glyph() look in kept_ first, ask the face through
 * faceLocked(), and record what they learn, all under mutex_. The destructor writes kept_ back as
 * one entry if changed_ was set, in the line order that parseKept() expects. The writing and
 * parsing helpers here must therefore change together.
 */
#include "platform/typefaces/kept_glyphs_source.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kitvu {

namespace {

// The rows kept of one face at one size: the glyphs of a few pages of text, not of every
// character a long text drew.
constexpr std::size_t mostKeptBytes = 256 * 1024;
// A missing character takes at most seven bytes in the entry (" 10ffff"), so this many add about
// 28 KiB.
constexpr std::size_t mostKeptMissing = 4096;

// Only the lower-case digits that glyphLine() writes are taken; anything else gives -1, which
// makes the caller refuse the line.
int hexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "g CODE WIDTH HEIGHT ROWS": the code point and the rows in hexadecimal.
std::string glyphLine(char32_t c, const GlyphBitmap& glyph) {
    static constexpr char digits[] = "0123456789abcdef";
    char head[48];
    // The trailing space matters: parseGlyph() wants one after each number, the last included. An
    // 8 by 16 glyph of U+0041 begins "g 41 8 16 " and goes on with 32 digits.
    std::snprintf(head, sizeof head, "g %x %d %d ", static_cast<unsigned>(c), glyph.width,
                  glyph.height);
    std::string line = head;
    for (const std::uint8_t byte : glyph.rows) {
        line += digits[byte >> 4];
        line += digits[byte & 15];
    }
    return line;
}

// False makes parseKept() refuse the whole entry. `c` is set only on success, but `glyph` may be
// half filled on failure.
bool parseGlyph(std::string_view line, int height, int size, char32_t& c, GlyphBitmap& glyph) {
    const char* at = line.data();
    const char* const end = line.data() + line.size();
    // Reads one number and steps over the space that must follow it, so after three calls `at`
    // stands on the first digit of the rows.
    auto number = [&](unsigned& value, int base) {
        const std::from_chars_result read = std::from_chars(at, end, value, base);
        if (read.ec != std::errc() || read.ptr == at || read.ptr == end || *read.ptr != ' ') {
            return false;
        }
        at = read.ptr + 1;
        return true;
    };
    unsigned code = 0;
    unsigned width = 0;
    unsigned rows = 0;
    // The order counts: `at` moves past "g " only once the line is known to start with it, and the
    // width and height are bounded before a byte count is made from them.
    if (!line.starts_with("g ") || (at += 2, !number(code, 16)) || !number(width, 10) ||
        !number(rows, 10) || code > 0x10FFFF || width > 16u * static_cast<unsigned>(size) ||
        rows != static_cast<unsigned>(height)) {
        return false;
    }
    // Rows are padded to whole bytes: a width of 9 with 16 rows takes (9 + 7) / 8 = 2 bytes a row,
    // 32 in all, written as 64 digits.
    const std::size_t bytes = static_cast<std::size_t>((width + 7) / 8 * rows);
    // An exact length keeps the digit pairs read below inside the line, and refuses a line cut
    // short or with more after its rows.
    if (static_cast<std::size_t>(end - at) != 2 * bytes) {
        return false;
    }
    glyph.width = static_cast<std::int16_t>(width);
    glyph.height = static_cast<std::int16_t>(rows);
    glyph.rows.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = hexDigit(at[2 * i]);
        const int low = hexDigit(at[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        glyph.rows[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    c = static_cast<char32_t>(code);
    return true;
}

// The characters missing, as "missing CODE CODE ..." in hexadecimal.
bool parseMissing(std::string_view line, std::set<char32_t>& missing) {
    if (!line.starts_with("missing")) {
        return false;
    }
    const char* at = line.data() + 7;
    const char* const end = line.data() + line.size();
    // Each turn starts on the space before a code and ends on the byte after it. "missing" alone
    // gives an empty set, while a trailing space is refused because no digits follow it.
    while (at < end) {
        unsigned code = 0;
        const std::from_chars_result read = std::from_chars(at + 1, end, code, 16);
        if (*at != ' ' || read.ec != std::errc() || read.ptr == at + 1 || code > 0x10FFFF) {
            return false;
        }
        missing.insert(static_cast<char32_t>(code));
        at = read.ptr;
    }
    return true;
}

// The kept lines: "cells HEIGHT BASELINE STRIKE", the characters missing, then the glyphs.
bool parseKept(const std::vector<std::string>& lines, int size, KeptFace& kept) {
    int height = 0;
    int baseline = 0;
    int strike = 0;
    int read = 0;
    // %n is not counted in sscanf's result, so three numbers give 3, and `read` must then equal
    // the line's length, which refuses trailing text. At size 16 a height from 16 to 64 is
    // accepted.
    if (lines.size() < 2 ||
        std::sscanf(lines[0].c_str(), "cells %d %d %d%n", &height, &baseline, &strike, &read) !=
            3 ||
        static_cast<std::size_t>(read) != lines[0].size() || height < size || height > 4 * size ||
        baseline < 0 || baseline > height || !parseMissing(lines[1], kept.missing)) {
        return false;
    }
    // The size is the caller's, not the entry's: it is part of the key the entry was found under.
    kept.cells = {size, height, baseline};
    kept.strike = strike != 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        char32_t c = 0;
        GlyphBitmap glyph;
        if (!parseGlyph(lines[i], height, size, c, glyph)) {
            return false;
        }
        kept.glyphs[c] = std::move(glyph);
    }
    return true;
}

}  // namespace

// The path comes last, so that spaces or "=" in it cannot be taken for another field.
std::string KeptGlyphsSource::cacheKey(const std::string& file, int index, int drawSize, int size) {
    return "glyphs index=" + std::to_string(index) + " draw=" + std::to_string(drawSize) +
           " size=" + std::to_string(size) + " file=" + file;
}

std::shared_ptr<KeptGlyphsSource> KeptGlyphsSource::open(const TypefaceCache& cache,
                                                         std::shared_ptr<FreeTypeLibrary> library,
                                                         const std::string& file, int index,
                                                         int drawSize, int size,
                                                         std::string& problem) {
    std::string key = cacheKey(file, index, drawSize, size);
    // The constructor is private, which rules out std::make_shared. `library` is moved from here,
    // so the face below is opened with source->library_.
    std::shared_ptr<KeptGlyphsSource> source(
        new KeptGlyphsSource(cache, key, std::move(library), file, index, drawSize));
    const std::optional<std::vector<std::string>> lines = cache.read("glyphs", key);
    if (lines && parseKept(*lines, size, source->kept_)) {
        source->fromCache_ = true;
        // The count is not in the entry; adding it up again makes mostKeptBytes a limit over all
        // runs together, not over each.
        for (const auto& [c, glyph] : source->kept_.glyphs) {
            source->keptBytes_ += glyph.rows.size();
        }
        return source;
    }
    // parseKept() may have filled part of kept_ before it refused a line.
    source->kept_ = {};
    source->face_ =
        FreeTypeSource::open(source->library_, file, index, drawSize, {size, 0, 0}, problem);
    // Tells faceLocked() that face_ already holds the answer, so it does not open the face again.
    source->triedFace_ = true;
    // The source dropped here still has changed_ false, so its destructor writes no entry for a
    // face that did not open.
    if (source->face_ == nullptr) {
        return nullptr;
    }
    // The cells and the strike flag are settled before the source is handed out and not changed
    // later, which lets lineHeight(), baseline() and drawsFromStrike() read them without the lock.
    source->kept_.cells = source->face_->cells();
    source->kept_.strike = source->face_->drawsFromStrike();
    // Set before any glyph is drawn, so that even the cells alone are kept for the next run.
    source->changed_ = true;
    return source;
}

KeptGlyphsSource::~KeptGlyphsSource() {
    if (!changed_) {
        return;
    }
    // An exception leaving a destructor would end the program.
    try {
        std::vector<std::string> lines;
        lines.push_back("cells " + std::to_string(kept_.cells.height) + " " +
                        std::to_string(kept_.cells.baseline) + (kept_.strike ? " 1" : " 0"));
        std::string missing = "missing";
        char code[16];
        for (const char32_t c : kept_.missing) {
            std::snprintf(code, sizeof code, " %x", static_cast<unsigned>(c));
            missing += code;
        }
        // Pushed even when no character is missing, as parseKept() takes the second line for this
        // one and the glyphs from the third on.
        lines.push_back(missing);
        for (const auto& [c, glyph] : kept_.glyphs) {
            lines.push_back(glyphLine(c, glyph));
        }
        std::vector<std::string> paths = commonDependencies();
        // The entry goes stale when the font file changes, since its stamp is written along with
        // those of the common places.
        paths.push_back(file_);
        cache_.write("glyphs", key_, lines, paths);
    } catch (...) {  // no memory to keep them: the next run draws them again
    }
}

bool KeptGlyphsSource::holds(char32_t c) const {
    const std::lock_guard lock(mutex_);
    if (kept_.glyphs.count(c) != 0) {
        return true;
    }
    if (kept_.missing.count(c) != 0) {
        return false;
    }
    const std::shared_ptr<const FreeTypeSource> face = faceLocked();
    // A character the face holds is not recorded here; glyph() does that once its rows are drawn.
    if (face != nullptr && face->holds(c)) {
        return true;
    }
    // Kept only while few: a text of many characters no typeface holds is no start-up to save.
    if (kept_.missing.size() < mostKeptMissing) {
        kept_.missing.insert(c);
        changed_ = true;
    }
    return false;
}

bool KeptGlyphsSource::glyph(char32_t c, GlyphBitmap& out) const {
    const std::lock_guard lock(mutex_);
    if (const auto kept = kept_.glyphs.find(c); kept != kept_.glyphs.end()) {
        out = kept->second;
        return true;
    }
    const std::shared_ptr<const FreeTypeSource> face = faceLocked();
    if (kept_.missing.count(c) != 0 || face == nullptr || !face->glyph(c, out)) {
        return false;
    }
    // Those past the most that is kept are drawn as ever, not held twice (DrawnAheadSource
    // holds every glyph of the run).
    if (keptBytes_ + out.rows.size() <= mostKeptBytes) {
        // The count must grow with the map, as the limit is tested against it. At 32 bytes a glyph
        // (16 by 16) the limit is reached after 8192 glyphs.
        keptBytes_ += out.rows.size();
        kept_.glyphs[c] = out;
        changed_ = true;
    }
    return true;
}

std::shared_ptr<const FreeTypeSource> KeptGlyphsSource::face() const {
    // std::mutex cannot be locked twice by one thread, so holds() and glyph(), which already have
    // it, call faceLocked() instead of this.
    const std::lock_guard lock(mutex_);
    return faceLocked();
}

// The caller must hold mutex_. The flag is set before the attempt, so a face that fails to open is
// tried once and stays null.
std::shared_ptr<const FreeTypeSource> KeptGlyphsSource::faceLocked() const {
    if (!triedFace_) {
        triedFace_ = true;
        std::string problem;  // a font that no longer opens draws what was kept of it
        // Passes the kept cells, not just the size as open() does, because new glyphs stand beside
        // those already kept.
        face_ = FreeTypeSource::open(library_, file_, index_, drawSize_, kept_.cells, problem);
    }
    return face_;
}

}  // namespace kitvu
