// Where each part of the screen sits, named once: the row of mode boxes under the help line,
// the two face boxes, the glyph strip's band, the columns of the status line and the five slot
// boxes of the preview. Pixels are on the 640 x 480 surface, text rows and columns on its
// 80 x 30 grid, both counted as the drawing and text operations count them.
#pragma once

#include <cstdint>

#include "display/display_surface.h"

namespace kitvu::layout {

inline constexpr int screenWidth = DisplaySurface::width;
inline constexpr int screenHeight = DisplaySurface::height;

// A box by its corner and size, as drawBox and the key wait's blinking cursor take it.
struct Box {
    std::int16_t x;
    std::int16_t y;
    std::int16_t width;
    std::int16_t height;
};

// Every mode blinks its own box in the one row under the help line.
inline constexpr std::int16_t boxRowTop = 380;
inline constexpr std::int16_t boxRowHeight = 21;

inline constexpr Box mainBox{28, boxRowTop, 175, boxRowHeight};
inline constexpr Box symbolBox{300, boxRowTop, 120, boxRowHeight};
inline constexpr Box nameBox{425, boxRowTop, 200, boxRowHeight};

// The face boxes frame the labels of the two typefaces; the current one stays marked.
inline constexpr std::int16_t firstFaceEdge = 210;
inline constexpr std::int16_t secondFaceEdge = 248;
inline constexpr std::int16_t faceBoxWidth = 38;

constexpr Box faceBox(std::int16_t edge) {
    return {edge, boxRowTop, faceBoxWidth, boxRowHeight};
}

// The glyph strip: 39 glyphs from x 2 at y 416, over a band that is cleared before each redraw.
inline constexpr std::int16_t stripTop = 416;
inline constexpr std::int16_t stripLeft = 2;
inline constexpr int stripLength = 39;
inline constexpr Box stripBand{1, 415, 630, 17};

// The status line on text row 25: its text from column 13, the letter of the last pinyin jump
// at 24, the symbol of the next pick at 52, the output name (8 columns, "temp.txt") at 64.
inline constexpr std::int16_t statusRow = 25;
inline constexpr std::int16_t statusColumn = 13;
inline constexpr std::int16_t statusSectionColumn = 24;
inline constexpr std::int16_t statusSymbolColumn = 52;
inline constexpr std::int16_t statusNameColumn = 64;
inline constexpr int statusNameWidth = 8;

// The preview: five slots side by side, slot n (0-based) in a box 128 pixels apart.
inline constexpr std::int16_t lastSlot = 5;

constexpr Box slotBox(int n) {
    return {static_cast<std::int16_t>(128 * n + 1), 60, 126, 270};
}

}  // namespace kitvu::layout
