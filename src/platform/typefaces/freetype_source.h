// A font file that FreeType reads (TrueType, OpenType, collections, BDF, PCF) as a glyph
// source at one pixel size. A bitmap strike of exactly the size is drawn as it is; an outline
// is rasterised in one bit with the font's own hinting (FreeType's hinter for the font's
// format, the auto-hinter where the font brings none): bench/raster_measure.cpp shows why
// this and not grey levels cut at half, which thin the hairlines of Song and Kai faces. Below
// 20 pixels the outline is grown a little first, so that strokes thinner than a pixel are not
// lost between the pixels' centres. A face
// of bitmaps only is drawn at one of its strikes and scaled to the cell.
#pragma once

#include <memory>
#include <string>

#include "font/glyph_source.h"
#include "platform/posix/mapped_file.h"
#include "platform/typefaces/freetype_library.h"

namespace kitvu {

// A face of a font file, opened and not yet sized: what a chooser reads of it (its family, its
// strikes) before a source draws with it, so that FreeType parses the file once. The file is
// mapped by us rather than by FreeType (platform/posix/font_file.h), so that a FIFO or a device
// is refused at once, and the faces of the drawing threads share the one mapping: the pages of
// the font are the process's once, however many faces read them.
class FontFace {
  public:
    // Face `index` of `file`; null with `problem` set (the system's reason, or that FreeType
    // cannot read it).
    static std::unique_ptr<FontFace> open(std::shared_ptr<FreeTypeLibrary> library,
                                          const std::string& file, int index, std::string& problem);
    // Face `index` of the same file over the same mapping, from `library`; null when FreeType
    // cannot open it.
    std::unique_ptr<FontFace> another(std::shared_ptr<FreeTypeLibrary> library, int index) const;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FT_Face handle() const { return face_; }
    int index() const { return index_; }

  private:
    FontFace(std::shared_ptr<FreeTypeLibrary> library, std::shared_ptr<const MappedFile> bytes,
             std::string file, int index, FT_Face face)
        : library_(std::move(library)),
          bytes_(std::move(bytes)),
          file_(std::move(file)),
          index_(index),
          face_(face) {}

    std::shared_ptr<FreeTypeLibrary> library_;
    std::shared_ptr<const MappedFile> bytes_;
    std::string file_;
    int index_;
    FT_Face face_;
};

// The pixel size of a strike, rounded; a size beyond int's range is given as 0, no strike.
int strikePixels(const FT_Bitmap_Size& strike);

class FreeTypeSource : public GlyphSource {
  public:
    // How far from its pen, in ems of the drawing size, a glyph may reach: wider advances are
    // cut to this many ems, and outlines that reach further are not drawn.
    static constexpr int glyphReach = 4;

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
    // The same with a face already open.
    static std::unique_ptr<FreeTypeSource> open(std::unique_ptr<FontFace> face, int drawSize,
                                                Cells cells, std::string& problem);
    ~FreeTypeSource() override = default;
    FreeTypeSource(const FreeTypeSource&) = delete;
    FreeTypeSource& operator=(const FreeTypeSource&) = delete;

    // Another source drawing as this one does, with a face of its own (a face serves one
    // thread at a time) from `library`, over the same mapping of the file. Null when it cannot
    // open.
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
    FreeTypeSource(std::unique_ptr<FontFace> face, int drawSize)
        : fontFace_(std::move(face)), face_(fontFace_->handle()), drawSize_(drawSize) {}
    // The face sized to `drawSize`; null with `problem` set.
    static std::unique_ptr<FreeTypeSource> sized(std::unique_ptr<FontFace> face, int drawSize,
                                                 std::string& problem);
    // The cells of the face itself at the drawing size.
    Cells ownCells() const;
    // The glyph `index` loaded into the face's slot as a one-bit or grey bitmap; false when
    // there is none, or when its outline reaches beyond glyphReach ems of the pen.
    bool loaded(FT_UInt index) const;
    // Draws c at the drawing size into a cell of `height` rows; false when not held.
    bool drawn(char32_t c, int height, int baseline, GlyphBitmap& out) const;

    std::unique_ptr<FontFace> fontFace_;
    FT_Face face_;
    int drawSize_;
    Cells cells_;
    bool strike_ = false;
};

}  // namespace kitvu
