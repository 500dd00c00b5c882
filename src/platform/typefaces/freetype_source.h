// A font file that FreeType reads (TrueType, OpenType, collections, BDF, PCF) as a glyph
// source at one pixel size. A bitmap strike of exactly the size is drawn as it is; an outline
// is rasterised in one bit with the font's own hinting (FreeType's hinter for the font's
// format, the auto-hinter where the font brings none): bench/raster_measure.cpp shows why
// this and not grey levels cut at half, which thin the hairlines of Song and Kai faces. A face
// of bitmaps only is drawn at one of its strikes and scaled to the cell.
#pragma once

#include <memory>
#include <string>

#include "font/glyph_source.h"
#include "platform/posix/mapped_file.h"
#include "platform/typefaces/freetype_library.h"

namespace kitvu {

class FreeTypeSource : public GlyphSource {
  public:
    // Where the cells of a line put their glyphs: `size` the em in pixels, `height` the rows
    // of a cell and `baseline` its baseline row. A height of 0 asks the face for its own:
    // the size, more where its descenders reach below, with its ideographs whole.
    struct Cells {
        int size = 16;
        int height = 0;
        int baseline = 0;
    };

    // Face `index` of `file` drawn at `drawSize` pixels (its cells then scaled to the size).
    // Null with `problem` set when the file is no font FreeType can read or has no such size.
    static std::unique_ptr<FreeTypeSource> open(std::shared_ptr<FreeTypeLibrary> library,
                                                const std::string& file, int index, int drawSize,
                                                Cells cells, std::string& problem);
    ~FreeTypeSource() override;
    FreeTypeSource(const FreeTypeSource&) = delete;
    FreeTypeSource& operator=(const FreeTypeSource&) = delete;

    // Another source drawing as this one does, with a face of its own (a face serves one
    // thread at a time) from `library`, over the same mapping of the file: the pages of the
    // font are the process's once, however many faces read them. Null when it cannot open.
    std::unique_ptr<FreeTypeSource> copy(std::shared_ptr<FreeTypeLibrary> library) const;

    int16_t lineHeight() const override { return static_cast<int16_t>(cells_.height); }
    bool holds(char32_t c) const override;
    bool glyph(char32_t c, GlyphBitmap& out) const override;

    int baseline() const { return cells_.baseline; }
    // Whether the face has a bitmap strike of the drawing size: its glyphs are copied, not
    // rasterised, and cost next to nothing.
    bool drawsFromStrike() const { return strike_; }
    Cells cells() const { return cells_; }
    std::string family() const;
    // Whether the face holds the ideographs of Chinese, Japanese and Korean text.
    bool holdsCjk() const;

  private:
    FreeTypeSource(std::shared_ptr<FreeTypeLibrary> library,
                   std::shared_ptr<const MappedFile> bytes, FT_Face face, int index, int drawSize)
        : library_(std::move(library)),
          bytes_(std::move(bytes)),
          face_(face),
          index_(index),
          drawSize_(drawSize) {}
    // Face `index` of the font, sized to `drawSize`; null with `problem` set.
    static std::unique_ptr<FreeTypeSource> sized(std::shared_ptr<FreeTypeLibrary> library,
                                                 std::shared_ptr<const MappedFile> bytes,
                                                 const std::string& file, int index, int drawSize,
                                                 std::string& problem);
    // The cells of the face itself at the drawing size.
    Cells ownCells() const;
    // Draws c at the drawing size into a cell of `height` rows; false when not held.
    bool drawn(char32_t c, int height, int baseline, GlyphBitmap& out) const;

    std::shared_ptr<FreeTypeLibrary> library_;
    std::shared_ptr<const MappedFile> bytes_;  // null: FreeType reads the file itself
    std::string file_;
    FT_Face face_;
    int index_;
    int drawSize_;
    Cells cells_;
    bool strike_ = false;
};

}  // namespace kitvu
