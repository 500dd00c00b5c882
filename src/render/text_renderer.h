// Text in, art out: turns UTF-8 text into text art (or HTML, or SVG) with the glyphs of a font
// held in memory. Each input line becomes a block of 16 pixel rows, glyphs side by side with no
// gap, wrapped at character boundaries. The text may arrive in pieces of any size (a stream read
// in chunks, cut anywhere, even inside a character); a block is written as soon as it is
// complete, so memory stays flat however long the input. Pure code: no files, no POSIX.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "render/font_image.h"
#include "render/glyph_choice.h"

namespace kitvu {

enum class RenderStyle {
    pixels,    // one character per pixel, 16 x 16 per hanzi
    wide,      // the ink or blank twice per pixel: square in a terminal
    half,      // half blocks, 16 columns x 8 rows per hanzi
    quadrant,  // quadrant blocks, 8 x 8
    braille,   // braille dots, 8 x 4
};
enum class RenderAlign { left, center, right };
enum class RenderFormat { text, html, svg };

struct RenderOptions {
    RenderStyle style = RenderStyle::pixels;
    FaceChoice face = FaceChoice::asTyped;
    // An inked pixel (pixels and wide; default "+", wide "█" twice) and a blank pixel or cell
    // (default " ", braille U+2800); any UTF-8.
    std::optional<std::string> ink;
    std::optional<std::string> blank;
    bool invert = false;
    int width = 80;  // in terminal columns (SVG: pixels); 0 never wraps
    RenderAlign align = RenderAlign::left;
    bool trim = false;  // drop blank pixel rows above and below each block, and trailing blanks
    bool crlf = false;
    RenderFormat format = RenderFormat::text;
};

// Something the font could not show, each reported once.
struct MissingCharacter {
    bool invalidByte = false;  // value is then the first byte of a sequence that is not UTF-8
    char32_t value = 0;
};

// The columns a terminal gives to s: two for East Asian wide characters, one for the others.
int terminalColumns(std::string_view s);

class TextRenderer {
  public:
    // The font must have passed fontImageProblem; it must outlive the renderer.
    TextRenderer(const RenderOptions& options, const FontImage& font);

    // Writes what comes before the first block (HTML: the <pre>).
    void begin(std::string& out);
    // Takes the next piece of the text; lines end at '\n' (a '\r' is dropped).
    void write(std::string_view text, std::string& out);
    // Ends the last line, if any, and writes what comes after the blocks.
    void finish(std::string& out);

    // What was not in the font since the last call, each character once for the whole text.
    std::vector<MissingCharacter> takeMissing();
    bool anyMissing() const { return !seenMissing_.empty(); }

  private:
    struct Cell {
        const std::uint8_t* record;
        std::uint8_t pixels;  // 16, or 8 for the space
    };
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
    };

    void addCharacter(char32_t c, std::string& out);
    void writeBytes(std::string_view text, std::string& out);
    void addMissing(MissingCharacter missing);
    void addCell(Cell cell, std::string& out);
    void endLine(std::string& out);
    void writeBlock(std::string& out);
    void writeSvgBlock();
    template <std::size_t Length>
    char* writePixelRow(int row, char* end) const;
    char* writeBlockRow(int row, char* end) const;
    std::uint16_t rowBits(const Cell& cell, int row) const;
    bool rowShowsInk(int row) const;
    int paddingCells(int lineCells) const;
    Cell lookUp(char32_t c) const;  // record nullptr: not in the font
    Cell cellOf(char32_t c);

    RenderOptions options_;
    const FontImage& font_;
    int chunkPixels_ = 8;  // pixels across one table entry
    int chunkRows_ = 1;    // pixel rows in one text row
    int cellPixels_ = 1;   // pixels across one output cell
    int cellColumns_ = 1;  // terminal columns of one output cell
    int wrapCells_ = 0;    // 0: never wrap
    std::string pool_;     // the characters of every table entry, one after the other
    std::array<Entry, 256> table_{};
    std::size_t longestEntry_ = 0;
    std::size_t fixedEntry_ = 0;  // the length of every entry when all are alike, else 0
    std::string blankUnit_;       // one blank cell as written
    std::vector<char> block_;     // where a block is put together
    std::string lineEnd_;

    std::vector<Cell> line_;
    int lineCells_ = 0;
    bool lineOpen_ = false;
    std::string carry_;  // the start of a character cut off at the end of a piece
    const std::uint8_t* placeholder_ = nullptr;
    // The cell of each character of U+0000..U+FFFF once looked up: its record's offset in the
    // font, and its pixels (0: not looked up yet, 1: not in the font).
    struct CachedCell {
        std::uint32_t offset;
        std::uint8_t pixels;
    };
    struct FreeCache {
        void operator()(CachedCell* cache) const { std::free(cache); }
    };
    std::unique_ptr<CachedCell, FreeCache> cellCache_;

    std::unordered_set<std::uint32_t> seenMissing_;
    std::vector<MissingCharacter> newMissing_;

    // SVG: the rectangles so far and the size of the picture.
    std::string svgShapes_;
    int svgWidth_ = 0;
    int svgHeight_ = 0;
};

// The whole text at once: begin, write, finish.
std::string renderText(std::string_view utf8Text, const RenderOptions& options,
                       const FontImage& font);

}  // namespace kitvu
