#include "input/symbol_selector.h"

#include <string>

#include "codes/pc_keyboard.h"
#include "core/display_ops.h"
#include "core/steps.h"
#include "input/key_wait.h"
#include "input/name_entry.h"

namespace kitvu {

namespace {

constexpr std::int16_t boxX = 300;
constexpr std::int16_t boxY = 380;
constexpr std::int16_t boxWidth = 120;
constexpr std::int16_t boxHeight = 21;
constexpr std::int16_t lowestSymbol = 1;
constexpr std::int16_t highestSymbol = 127;
constexpr std::int16_t lastSlot = 5;

// Tab and form feed would be expanded or clear the screen wherever the symbol is drawn.
bool isSkipped(std::int16_t symbol) {
    return symbol == 9 || symbol == 12;
}

}  // namespace

void runSymbolSelector(Program& p) {
    StepScope scope(p, step::symbolSelector);
    const std::string down = dosKey::scanKey(dosKey::down);
    const std::string up = dosKey::scanKey(dosKey::up);
    ProgramState& s = p.state;
    std::int16_t symbol = s.slotSymbol[static_cast<std::size_t>(s.slotCount)];
    for (;;) {
        const std::string key = KeyWait(p, boxX, boxY, boxWidth, boxHeight);
        p.screen.drawBox(boxX, boxY, boxWidth, boxHeight, 0);
        if (key == " ") {
            runNameEntry(p);
            return;
        }
        if (key == down) {
            if (symbol > lowestSymbol) {
                --symbol;
            }
            if (isSkipped(symbol)) {
                --symbol;
            }
        } else if (key == up) {
            if (symbol < highestSymbol) {
                ++symbol;
            }
            if (isSkipped(symbol)) {
                ++symbol;
            }
        } else {
            return;
        }
        moveTextCursor(p, 25, 52);
        p.screen.writeTextLine(std::string(1, static_cast<char>(symbol)));
        // Filled slots keep their symbol, except that a full row lets slot 5 be re-picked.
        const int first = s.slotCount == lastSlot ? lastSlot : s.slotCount + 1;
        for (int k = first; k <= lastSlot; ++k) {
            s.slotSymbol[static_cast<std::size_t>(k)] = symbol;
        }
    }
}

}  // namespace kitvu
