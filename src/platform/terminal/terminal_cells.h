// Shows the surface as text, one terminal cell per text cell, from what the surface knows it
// drew there rather than from a guess at its pixels:
// - a cell written by text shows the character of its code page 437 code (in reverse video
//   when it shows the glyph inverted);
// - a 16 x 16 image that is a known glyph of the font shows as the character it stands for,
//   one double-width character over the two cells that hold most of it;
// - outlines are shown by reverse video of the cells inside them, horizontal lines as a line
//   of box-drawing characters;
// - a cell whose pixels those do not explain (pixels drawn over text, a glyph that overlaps
//   another, an image that is no known glyph) shows as the quadrant block nearest to them.
// Everything is checked against the pixels, so nothing shows that the pixels do not show. With
// a character set that is not UTF-8 only ASCII is sent: what it cannot show becomes an ASCII
// stand-in for the quadrants. Each frame holds only the rows that look different from the
// previous one, and nothing outside the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "display/shown_pixels.h"
#include "platform/terminal/terminal_picture.h"

namespace kitvu {

// The character that the 32 bytes of a 16 x 16 image stand for, or 0 when they are not those
// of a glyph of the font that the table was made from.
using GlyphCharacterLookup = std::function<char32_t(std::span<const std::uint8_t, 32>)>;

struct CellOptions {
    GlyphCharacterLookup glyphCharacter;  // empty: every image shows as its pixels
    bool asciiOnly = false;
};

struct CellLook {
    // 0: the right half of the double-width character in the cell to the left.
    char32_t character = U' ';
    bool reverse = false;
    bool operator==(const CellLook&) const = default;
};

using CellLooks = std::array<CellLook, DisplaySurface::rows * DisplaySurface::columns>;

// How every cell looks; row r (1..30), column c (1..80) at index (r - 1) * 80 + c - 1.
CellLooks terminalCellLooks(const DisplaySurface& surface, const CellOptions& options = {});

// How the cell at row 1..30, column 1..80 looks. Codes 0, 32 and 255 show as a blank, 1..31 and
// 127 as their pictures. A one-pixel line that crosses the whole cell inks the quadrants it runs
// through although it covers only a fraction of them, so that rules and outlines stay visible.
CellLook terminalCellLook(const DisplaySurface& surface, int row, int column,
                          const CellOptions& options = {});

// True for characters that every terminal shows two cells wide (East Asian Wide and
// Fullwidth, as utf8proc's Unicode data says); others that a font may give two cells are followed
// by a cursor move.
bool alwaysDoubleWidth(char32_t c);

// Centred in a terminal larger than the screen; in a smaller one, rows and columns beyond the
// terminal's are not drawn.
class TerminalCellRenderer final : public TerminalPicture {
  public:
    void setOptions(CellOptions options);
    void setTerminal(int rows, int columns, CellSize cell = {}) override;
    bool fits() const override;
    // The next frame draws every row, as after a resize or when the terminal was reset.
    void invalidate() override { valid_ = false; }
    // The bytes that bring the terminal from the previous frame to this surface; "" when no
    // row changed. Leaves the cursor anywhere and the colours as the rows need them.
    std::string frame(const DisplaySurface& surface) override;
    std::optional<SurfacePoint> surfacePoint(int row, int column) const override;

  private:
    std::array<bool, DisplaySurface::rows> changedRows(const DisplaySurface& surface) const;
    void note(const DisplaySurface& surface, const std::array<bool, DisplaySurface::rows>& changed);

    CellOptions options_;
    CellLooks shown_{};
    // What the shown looks were worked out from: a row whose pixels, codes and records (and
    // those of its neighbours, which a glyph can reach into) are the same looks the same.
    ShownPixels pixels_;
    std::array<int, DisplaySurface::rows * DisplaySurface::columns> codes_{};
    std::vector<DisplaySurface::ImagePut> images_;
    std::vector<DisplaySurface::Stroke> strokes_;
    bool valid_ = false;
    int rows_ = DisplaySurface::rows;  // of the screen's, those on the terminal
    int columns_ = DisplaySurface::columns;
    int terminalRows_ = DisplaySurface::rows;
    int terminalColumns_ = DisplaySurface::columns;
    int rowOffset_ = 0;  // terminal rows above the screen, columns left of it
    int columnOffset_ = 0;
};

}  // namespace kitvu
