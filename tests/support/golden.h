// Pictures for screen tests: a machine set up to draw, regions of the surface as '#'/'.'
// rows, glyph records made from such rows, the screen as it stood when a whole run ended, and
// golden screenshots compared with PNG files under tests/data/golden/. Setting
// KITVU_RECORD_GOLDEN=1 writes the goldens instead of comparing; a mismatch leaves a diff
// image (differing pixels in red) in the build folder and names it in the failure message.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "support/fake_host.h"
#include "support/png_read.h"

namespace kitvu::test {

using Picture = std::vector<std::string>;

// A blank screen and a font file holding `font`, open as file 1 with the state's glyph size
// and image size words set, as the driver leaves them before it draws.
void startWithFont(FakeMachine& machine, const std::string& font);

// The w x h pixels from (x, y) as rows of '#' (colour 1) and '.' (colour 0).
Picture pixelRows(const DisplaySurface& surface, int x, int y, int w, int h);
Picture pixelRows(const Bitmap& bitmap, int x, int y, int w, int h);

// The 16 rows of glyph n (1..4,418) of face 0 or 1 of the pattern font of makeFontFile.
Picture patternGlyph(int n, int face);

// Puts a glyph given as 16 rows of 16 '#'/'.' over glyph n of face 0 or 1 of a font file's
// bytes, growing the bytes with 0x00 when they are too short for it.
void setGlyph(std::string& font, int n, int face, const Picture& rows);

// The text codes of `length` cells from (row, column); a cell without a code shows as '\x7f'.
std::string cellText(const DisplaySurface& surface, int row, int column, int length);

// Runs the whole program on the machine and returns its surface as it stood at the end,
// before the display was restored.
struct EndOfRun {
    int exitCode = -1;
    std::unique_ptr<DisplaySurface> surface;
};
EndOfRun runToEnd(FakeMachine& machine);

// Compares with tests/data/golden/<name>.png, or writes it in record mode.
::testing::AssertionResult matchesGolden(const Bitmap& actual, const std::string& name);

}  // namespace kitvu::test
