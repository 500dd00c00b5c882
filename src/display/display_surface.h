// The one screen the program draws on: 640 x 480 one-bit pixels carrying an 80 x 30 grid of
// 8 x 16 text cells with the code page 437 glyphs. Text and graphics share the pixels. The
// surface knows nothing of errors: operations that can fail report it and leave it unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kitvu {

class DisplaySurface {
  public:
    // An image put with putImage, as it was put: rows of ceil(width / 8) bytes.
    struct ImagePut {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rows;
        bool operator==(const ImagePut&) const = default;
    };
    // An outline drawn with drawBox, or a horizontal or vertical line drawn with drawLine, in
    // colour 1: inclusive pixel bounds, possibly beyond the screen.
    struct Stroke {
        long long left = 0;
        long long top = 0;
        long long right = 0;
        long long bottom = 0;
        bool outline = false;  // the four edges of the rectangle; else the line fills it
        bool operator==(const Stroke&) const = default;
    };

    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr int rows = 30;
    static constexpr int columns = 80;
    static constexpr int cellWidth = 8;
    static constexpr int cellHeight = 16;
    // A cell whose code is unknown: painted by graphics, scrolled from one that was, or cleared.
    static constexpr int noCode = -1;

    DisplaySurface();

    // Sounds for code 7 in text; the surface itself makes no sound.
    void setBell(std::function<void()> bell) { bell_ = std::move(bell); }

    void setScreenMode();
    void clearScreen();
    void restoreScreenMode();
    // False, and the cursor unchanged, outside rows 1..30 and columns 1..80.
    bool moveTextCursor(std::int16_t row, std::int16_t column);
    void writeText(std::string_view text);
    void writeTextLine(std::string_view text);
    // Colours are 0 or 1 (the default colour is 1). Clipped to the screen, never fails.
    void drawLine(int x1, int y1, int x2, int y2, int colour = 1);
    void drawBox(int x, int y, int dx, int dy, int colour = 1);
    void fillBox(int x, int y, int dx, int dy, int colour = 1);
    // Exclusive-or of a one-bit image (rows of ceil(width / 8) bytes, most significant bit
    // leftmost). False, and nothing drawn, when the image does not lie wholly on the screen.
    bool putImage(int x, int y, int imageWidth, int imageHeight,
                  std::span<const std::uint8_t> rowBytes);

    // Direct console output as the operating system does it for error reports: CR goes to
    // column 1, LF to the next row (scrolling at the bottom), BEL rings, every other byte is
    // drawn and the cursor advances, wrapping after column 80.
    void writeConsole(std::string_view bytes);

    std::uint8_t pixel(int x, int y) const { return pixels_[y * width + x]; }
    const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }
    std::int16_t cursorRow() const { return cursorRow_; }
    std::int16_t cursorColumn() const { return cursorColumn_; }  // 1..81, 81 = pending
    // The code last written into the cell at row 1..30, column 1..80, or noCode. The code stays
    // even when graphics later change the cell's pixels; presenters compare for themselves.
    int cellCode(int row, int column) const { return cellCodes_[(row - 1) * columns + column - 1]; }
    // The shadow of the graphics: the images put and the strokes drawn that may still show,
    // oldest first. An image put again at its place with the same bytes erases itself and both
    // are forgotten; a stroke drawn again in colour 0 is forgotten; whatever a fill, a clear or
    // the text window's scroll covers wholly is forgotten, and the scroll moves the rest with
    // its pixels. Records are what was drawn, not proof that it still shows: a presenter checks
    // them against the pixels.
    const std::vector<ImagePut>& images() const { return images_; }
    const std::vector<Stroke>& strokes() const { return strokes_; }
    // Grows with every change of the pixels, so that presenters draw only when it moved.
    std::uint64_t revision() const { return revision_; }
    // The pixel rows of the code page 437 glyph of `code`, one byte per row, bit 7 leftmost.
    static const std::array<std::uint8_t, cellHeight>& glyphRows(std::uint8_t code);

  private:
    // An inclusive range of pixel coordinates, wide enough for a corner plus any size.
    struct Span {
        long long from;
        long long to;
    };

    void lineEnd();
    void writeOrdinary(std::uint8_t code);
    void paintCell(std::uint8_t code);
    // The helpers that set pixels say whether any pixel changed, for the revision.
    bool setPixel(int x, int y, int colour);
    static Span spanOf(int corner, int size);
    bool fillClipped(Span across, Span down, int colour);
    void scrollTextWindow();
    void clearTextWindow();
    void ringBell();
    // Forgets the records that lie wholly inside the pixel rectangle.
    void forgetInside(long long left, long long top, long long right, long long bottom);
    void addStroke(const Stroke& stroke, int colour);

    std::array<std::uint8_t, width * height> pixels_{};
    std::array<int, rows * columns> cellCodes_{};
    std::int16_t cursorRow_ = 1;
    std::int16_t cursorColumn_ = 1;
    std::uint64_t revision_ = 0;
    std::vector<ImagePut> images_;
    std::vector<Stroke> strokes_;
    std::function<void()> bell_;
};

}  // namespace kitvu
