// Text art (and HTML, the same art escaped in a <pre>): each block as rows of cells, a cell
// being one pixel (pixels, wide), or a half, quadrant or braille block of several. Every cell
// string is worked out once, when the writer is made: writing a row is then a table read and
// a copy per 8 pixels.
#pragma once

#include <array>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/color_codes.h"
#include "render/color_plan.h"
#include "render/format_writer.h"
#include "render/text_title.h"

namespace kitvu {

class CellWriter final : public FormatWriter {
  public:
    explicit CellWriter(const RenderOptions& options);

    void begin() override;
    // A page is named by its first line, as far as it has come when the head is written.
    void text(std::string_view text) override {
        if (headPending_ && titleOpen_) {
            const std::size_t lineEnd = text.find('\n');
            title_.add(text.substr(0, lineEnd));
            titleOpen_ = lineEnd == std::string_view::npos;
        }
    }
    void block(const ArtBlock& block) override;
    void finish() override;
    int cellPixels() const override { return cellPixels_; }
    int cellColumns() const override { return cellColumns_; }
    int cellRows() const override { return chunkRows_; }

  private:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // Cell strings keyed by the bits of a chunk of `pixels` across and chunkRows_ down.
    struct Table {
        int pixels = 0;
        std::string pool;  // the characters of every entry, one after the other
        std::vector<Entry> entries;
        std::size_t longest = 0;
        std::size_t fixed = 0;          // the length of every entry when all are alike, else 0
        std::vector<std::uint8_t> ink;  // whether the entry shows any ink (1) or not (0)
    };
    Table makeTable(int pixels, const std::string& ink, const std::string& blank) const;

    void writeHead();  // HTML: the page's head and the <pre>
    bool rowShowsInk(const ArtBlock& block, int row) const;
    template <std::size_t Length>
    char* writePixelRow(std::span<const PlacedGlyph> glyphs, int row, char* end) const;
    char* writeChunkRow(std::span<const PlacedGlyph> glyphs, int height, int row, char* end) const;
    // The common case (glyphs whole bytes wide, entries of at most 64 bytes): every entry of
    // the main table copied at a fixed stride, so that a row is a table read and a copy of
    // the same size per chunk (render/cell_runs.cpp).
    void makeRunTable();
    // What the glyphs of a block are like for the run table, found once per block rather than
    // once per row: every glyph whole bytes wide (no glyph looked at on its own), or some not
    // (the packed path, where cells are one pixel across).
    struct RunShape {
        bool wholeBytes = true;
        bool oddWidths = false;
    };
    static RunShape runShapeOf(std::span<const PlacedGlyph> glyphs);
    // Inlined into writeRunRows, which calls it for each row: the call cost about half as
    // much as the glyphs of a row of the pixels style.
    template <int Stride, int Rows, bool Fixed>
    [[gnu::always_inline]] inline char* writeRunRow(std::span<const PlacedGlyph> glyphs, int height,
                                                    int row, char* end, RunShape shape) const;
    char* writeRunRow(std::span<const PlacedGlyph> glyphs, int height, int row, char* end,
                      RunShape shape) const;
    char* writeRunRow(std::span<const PlacedGlyph> glyphs, int height, int row, char* end) const {
        return writeRunRow(glyphs, height, row, end, runShapeOf(glyphs));
    }
    // Glyphs that are not whole bytes wide (strikes of 12 or 15 pixels, outlines' Latin), in
    // styles whose cells are one pixel across: the row's bits run end to end through an
    // accumulator, so that the fast table still takes 8 pixels at a time.
    template <int Stride, int Rows, bool Fixed>
    char* writePackedRow(std::span<const PlacedGlyph> glyphs, int height, int row, char* end) const;
    // Colours, a frame or both: a row at a time, cell by cell (render/decorated_cells.cpp).
    void writeDecorated(const ArtBlock& block, int top, int bottom);
    int colorId(int x, int y, int width, int height);
    // A chunk of coloured cells, made once: when the colours of a chunk's cells are known by
    // one number (the row's one colour, or where a repeating plan stands at the chunk's first
    // pixel), the chunk is its key's blank lead, the code of its first ink and the rest as one
    // copy, instead of a look-up and two copies per cell.
    struct ColoredChunk {
        std::uint32_t generation = 0;  // made for chunkGeneration_ (0: never made)
        std::int32_t firstId = -1;     // the colour of the first ink; -1: no ink
        std::int32_t lastId = -1;      // the colour set after the chunk
        std::uint16_t lead = 0;        // bytes of blank cells before the first ink
        std::uint16_t code = 0;        // bytes of the first ink's code that start the body
        std::uint32_t body = 0;        // the first ink on: an offset into coloredPool_
        std::uint32_t bodyLength = 0;
    };
    const ColoredChunk& coloredChunk(std::size_t phase, unsigned key, int pixelX, int pixelY,
                                     int pixelWidth, int pixelHeight);
    int placeId(int pixelX, int pixelY, int pixelWidth, int pixelHeight);
    // Where a row of coloured chunks stands: the pixel of the next chunk in the framed block,
    // the block's size, the colour set, and the row's one colour where the plan has one.
    struct ChunkCursor {
        int pixelX, pixelY, pixelWidth, pixelHeight;
        int current;
        std::size_t rowPhase;
        bool packed;  // glyphs of any width, their bits end to end (a pixel a cell)
    };
    // The glyphs of a row from `first` on as coloured chunks of `Rows` pixel rows, for as
    // long as they are whole bytes wide: appended to out(); returns the glyph it stopped at.
    std::size_t writeColoredRow(std::span<const PlacedGlyph> glyphs, std::size_t first,
                                int pixelRow, int height, ChunkCursor& cursor);
    template <int Rows, std::size_t Lead, bool Packed>
    std::size_t writeColoredChunks(std::span<const PlacedGlyph> glyphs, std::size_t first,
                                   int pixelRow, int height, ChunkCursor& cursor);

    RenderOptions options_;
    int chunkPixels_ = 8;  // pixels across one entry of the main table
    int chunkRows_ = 1;    // pixel rows in one text row
    int cellPixels_ = 1;
    int cellColumns_ = 1;
    Table chunks_;           // chunkPixels_ across: the common case
    Table cells_;            // one cell across: the edge of a glyph whose width is not whole chunks
    std::string blankUnit_;  // one blank cell as written
    std::string lineEnd_;
    std::vector<char> buffer_;           // where a piece of a row is put together
    std::vector<RunShape> pieceShapes_;  // of the block being written, piece by piece

    std::vector<char> runPool_;  // entry k at k * runStride_
    std::array<std::uint8_t, 256> runLength_{};
    int runStride_ = 0;  // 0: no run table
    // The writeRunRow of this writer's stride, rows and entries, chosen with the table.
    using RunRowWriter = char* (CellWriter::*)(std::span<const PlacedGlyph>, int, int, char*,
                                               RunShape) const;
    RunRowWriter runRow_ = nullptr;
    // Whole rows of a block of one piece, untrimmed, each with its lead and its line end, from
    // `row` on while the room before `limit` lasts: the row after the last one written.
    template <int Stride, int Rows, bool Fixed>
    int writeRunRows(std::span<const PlacedGlyph> glyphs, int height, int row, int bottom,
                     std::size_t lead, RunShape shape, char*& end, const char* limit) const;
    using RunRowsWriter = int (CellWriter::*)(std::span<const PlacedGlyph>, int, int, int,
                                              std::size_t, RunShape, char*&, const char*) const;
    RunRowsWriter runRows_ = nullptr;

    ColorPlan plan_;
    ColorCodes codes_;
    bool decorated_ = false;  // coloured: written as a framed block is
    bool wroteBlock_ = true;  // until begun: the blocks go on from art another writer began
    bool headPending_ = false;
    bool titleOpen_ = true;  // the first line has not ended
    TextTitle title_;
    // The codes that set each colour met so far; the colour of each place along the plan's
    // direction in the block being written, as an index into them (-1: not yet known).
    std::vector<std::string> colorCodes_;
    std::unordered_map<std::uint64_t, int> colorIds_;  // by colour: its code's number
    // The same codes at a fixed stride, each alone and after the end of the ink before it.
    static constexpr std::size_t codeStride = 64;
    struct CodeLength {
        std::uint8_t alone;
        std::uint8_t switched;
    };
    std::string codePool_;
    std::vector<CodeLength> codeLength_;
    bool fixedCodes_ = true;  // every code fits the stride
    std::size_t longestCode_ = 0;
    // The one-cell entries at a fixed stride.
    static constexpr std::size_t cellStride = 16;
    std::vector<char> cellPool_;
    std::vector<std::uint8_t> cellLength_;
    std::vector<char> cellBuffer_;  // where a glyph's cells of one row are put together
    std::vector<int> colorAt_;
    std::vector<int> placeIds_;  // the same by place along the direction, not repeated
    int colorWidth_ = -1;        // the size of the block colorAt_ was made for
    int alongX_ = 0;             // the place of a pixel: alongX_ * x + alongY_ * y
    int alongY_ = 0;
    std::vector<ColoredChunk> coloredChunks_;     // phase * 256 + key
    static constexpr std::size_t bodyCopy = 128;  // bodies up to this long: one copy of this size
    std::string coloredPool_;
    std::size_t longestBody_ = 0;
    std::string chunkBody_;              // where a chunk's body is put together
    std::uint32_t chunkGeneration_ = 1;  // a spanning plan's chunks hold for one block size
    int colorHeight_ = -1;
};

}  // namespace kitvu
