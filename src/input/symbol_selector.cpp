/*
 * Steps a symbol code down or up with the arrow keys and stores each step at once in the slots
 * still open, so there is nothing to confirm or undo. Space runs the name entry and then leaves;
 * any other key just leaves.
 */
#include "input/symbol_selector.h"

#include <string>

#include "codes/pc_keyboard.h"
#include "core/display_ops.h"
#include "core/steps.h"
#include "input/key_wait.h"
#include "input/name_entry.h"
#include "screen/screen_layout.h"

namespace kitvu {

namespace {

constexpr std::int16_t lowestSymbol = 1;
constexpr std::int16_t highestSymbol = 127;
using layout::lastSlot;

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
    // Starts from the last filled slot's symbol; with none filled this reads entry 0, which the
    // loop below never writes.
    std::int16_t symbol = s.slotSymbol[static_cast<std::size_t>(s.slotCount)];
    for (;;) {
        constexpr layout::Box box = layout::symbolBox;
        const std::string key = KeyWait(p, box.x, box.y, box.width, box.height);
        p.screen.drawBox(box.x, box.y, box.width, box.height, 0);
        if (key == " ") {
            runNameEntry(p);
            return;
        }
        if (key == down) {
            if (symbol > lowestSymbol) {
                --symbol;
            }
            // One extra step is enough, since 9 and 12 are neither adjacent nor at a limit: 10
            // goes down to 9 and on to 8, within 1 to 127.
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
        moveTextCursor(p, layout::statusRow, layout::statusSymbolColumn);
        p.screen.writeTextLine(std::string(1, static_cast<char>(symbol)));
        // Filled slots keep their symbol, except that a full row lets slot 5 be re-picked.
        const int first = s.slotCount == lastSlot ? lastSlot : s.slotCount + 1;
        // With two slots filled, slots 3 to 5 all take the symbol, so the choice carries over to
        // later picks.
        for (int k = first; k <= lastSlot; ++k) {
            s.slotSymbol[static_cast<std::size_t>(k)] = symbol;
        }
    }
}

}  // namespace kitvu
