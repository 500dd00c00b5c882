#include "screen/preview_canvas.h"

#include <cassert>
#include <cmath>
#include <string>

#include "core/display_ops.h"
#include "core/file_access.h"
#include "core/glyph_position.h"
#include "screen/screen_layout.h"

namespace kitvu {

namespace {

constexpr std::int16_t firstPreviewRow = 5;  // text row of the glyph's pixel row 1
constexpr char blank = ' ';

// Writes the cell through the text output, so that a symbol with a control meaning (the bell,
// say) acts as it would anywhere else instead of being drawn.
void writeCell(Program& p, std::int16_t row, std::int16_t column, char code) {
    moveTextCursor(p, static_cast<std::int16_t>(row + firstPreviewRow - 1), column);
    p.screen.writeText(std::string(1, code));
}

}  // namespace

void drawPreview(Program& p) {
    ProgramState& s = p.state;
    // Slots past 5 would put cells beyond the 80 columns and beyond the Canvas.
    assert(s.slotCount >= 1 && s.slotCount <= layout::lastSlot && "drawPreview needs a slot 1..5");
    for (std::int16_t r = 1; r <= s.glyphSize; ++r) {
        const std::int16_t k = s.slotCount;
        // Each row is sought afresh, so a row never depends on where the previous read ended.
        seekTo(p, fontFileNumber, glyphPosition(p, s.selectedGlyph, r));
        for (int b = 0; b <= s.glyphSize / 8 - 1; ++b) {
            int v = readByte(p, fontFileNumber);
            // Least significant bit first: it belongs to the byte's rightmost column.
            for (int bit = 1; bit <= 8; ++bit) {
                const auto c = static_cast<std::int16_t>((k - 1) * s.glyphSize + 8 * b + 9 - bit);
                auto& cell = s.canvas[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                const float halved = static_cast<float>(v) / 2.0f;
                if (halved - std::floor(halved) >= 0.0001f) {
                    v = (v - 1) / 2;
                    cell = 1;
                    writeCell(p, r, c,
                              static_cast<char>(s.slotSymbol[static_cast<std::size_t>(k)]));
                } else {
                    v = v / 2;
                    cell = 0;
                    writeCell(p, r, c, blank);
                }
            }
        }
    }
}

}  // namespace kitvu
