#include "platform/terminal/terminal_cells.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "codes/cp437.h"
#include "codes/quadrant_blocks.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

char32_t characterOf(int code) {
    if (code == 0 || code == 32 || code == 255) {
        return U' ';
    }
    return cp437ToUnicode[static_cast<std::size_t>(code)];
}

using CellRows = std::array<std::uint8_t, DisplaySurface::cellHeight>;

CellRows cellRows(const DisplaySurface& surface, int row, int column) {
    CellRows rows{};
    const int left = (column - 1) * DisplaySurface::cellWidth;
    const int top = (row - 1) * DisplaySurface::cellHeight;
    for (int y = 0; y < DisplaySurface::cellHeight; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < DisplaySurface::cellWidth; ++x) {
            bits = static_cast<std::uint8_t>(bits << 1 | surface.pixel(left + x, top + y));
        }
        rows[static_cast<std::size_t>(y)] = bits;
    }
    return rows;
}

int quadrantsOf(const CellRows& rows) {
    // A quadrant is 4 x 8 pixels; the nearest block inks it when at least half of it is inked.
    int counts[4] = {};
    std::uint8_t fullColumns = 0xff;
    int lines = 0;
    for (int y = 0; y < DisplaySurface::cellHeight; ++y) {
        const std::uint8_t bits = rows[static_cast<std::size_t>(y)];
        const int half = y < DisplaySurface::cellHeight / 2 ? 0 : 2;
        counts[half] += std::popcount(static_cast<unsigned>(bits >> 4));
        counts[half + 1] += std::popcount(static_cast<unsigned>(bits & 0x0f));
        fullColumns &= bits;
        if (bits == 0xff) {
            lines |= half == 0 ? 1 | 2 : 4 | 8;
        }
    }
    if (fullColumns & 0xf0) {
        lines |= 1 | 4;
    }
    if (fullColumns & 0x0f) {
        lines |= 2 | 8;
    }
    int inked = lines;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        if (counts[quadrant] * 2 >= 4 * 8) {
            inked |= 1 << quadrant;
        }
    }
    return inked;
}

}  // namespace

CellLook terminalCellLook(const DisplaySurface& surface, int row, int column) {
    const CellRows rows = cellRows(surface, row, column);
    const int code = surface.cellCode(row, column);
    if (code != DisplaySurface::noCode) {
        const auto& glyph = DisplaySurface::glyphRows(static_cast<std::uint8_t>(code));
        bool same = true;
        bool inverse = true;
        for (std::size_t y = 0; y < rows.size(); ++y) {
            same &= rows[y] == glyph[y];
            inverse &= rows[y] == static_cast<std::uint8_t>(~glyph[y]);
        }
        if (same || inverse) {
            return {characterOf(code), !same};
        }
    }
    return {quadrantBlocks[static_cast<std::size_t>(quadrantsOf(rows))], false};
}

void TerminalCellRenderer::setTerminalSize(int rows, int columns) {
    rows = std::clamp(rows, 0, DisplaySurface::rows);
    columns = std::clamp(columns, 0, DisplaySurface::columns);
    if (rows != rows_ || columns != columns_) {
        rows_ = rows;
        columns_ = columns;
        valid_ = false;
    }
}

bool TerminalCellRenderer::rowUnchanged(const DisplaySurface& surface, int row) const {
    if (pixels_.differs(surface, (row - 1) * DisplaySurface::cellHeight,
                        DisplaySurface::cellHeight)) {
        return false;
    }
    for (int column = 1; column <= DisplaySurface::columns; ++column) {
        if (surface.cellCode(row, column) !=
            codes_[static_cast<std::size_t>((row - 1) * DisplaySurface::columns + column - 1)]) {
            return false;
        }
    }
    return true;
}

void TerminalCellRenderer::noteRow(const DisplaySurface& surface, int row) {
    pixels_.note(surface, (row - 1) * DisplaySurface::cellHeight, DisplaySurface::cellHeight);
    for (int column = 1; column <= DisplaySurface::columns; ++column) {
        codes_[static_cast<std::size_t>((row - 1) * DisplaySurface::columns + column - 1)] =
            surface.cellCode(row, column);
    }
}

std::string TerminalCellRenderer::frame(const DisplaySurface& surface) {
    std::string out;
    bool reverse = false;
    std::array<CellLook, DisplaySurface::columns> looks{};
    for (int row = 1; row <= rows_; ++row) {
        if (valid_ && rowUnchanged(surface, row)) {
            continue;
        }
        noteRow(surface, row);
        for (int column = 1; column <= columns_; ++column) {
            looks[static_cast<std::size_t>(column - 1)] = terminalCellLook(surface, row, column);
        }
        const auto shownRow = shown_.begin() + (row - 1) * DisplaySurface::columns;
        if (valid_ && std::equal(looks.begin(), looks.begin() + columns_, shownRow)) {
            continue;
        }
        std::copy(looks.begin(), looks.begin() + columns_, shownRow);
        if (out.empty()) {
            out += "\x1b[0;97;40m";  // colour 1 white on colour 0 black
        }
        out += "\x1b[" + std::to_string(row) + ";1H";
        for (int column = 0; column < columns_; ++column) {
            const CellLook& look = looks[static_cast<std::size_t>(column)];
            if (look.reverse != reverse) {
                reverse = look.reverse;
                out += reverse ? "\x1b[7m" : "\x1b[27m";
            }
            utf8::append(out, look.character);
        }
    }
    valid_ = true;
    pixels_.frameDone();
    return out;
}

}  // namespace kitvu
