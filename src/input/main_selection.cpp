#include "input/main_selection.h"

#include <string>

#include "codes/pc_keyboard.h"
#include "core/display_ops.h"
#include "input/face_selector.h"
#include "input/key_wait.h"
#include "screen/glyph_strip.h"
#include "screen/preview_canvas.h"
#include "screen/screen_layout.h"

namespace kitvu {

namespace {

// The strip never starts after this glyph, so its 39 glyphs stay within 1..4,414.
constexpr std::int16_t lastStripStart = 4376;
using layout::lastSlot;

void pageLeft(Program& p) {
    ProgramState& s = p.state;
    // stripCursor is one past the strip on the screen: two strips back is the page before it.
    int start = s.stripCursor - 2 * layout::stripLength;
    if (start < 1) {
        start = 1;
    }
    s.stripCursor = static_cast<std::int16_t>(start);
    redrawStrip(p);
}

void pageRight(Program& p) {
    ProgramState& s = p.state;
    if (s.stripCursor > lastStripStart) {
        s.stripCursor = lastStripStart;
        beep(p);
    }
    redrawStrip(p);
}

void jumpToSection(Program& p, std::int16_t code) {
    moveTextCursor(p, layout::statusRow, layout::statusSectionColumn);
    p.screen.writeTextLine(std::string(1, static_cast<char>(code + 64)));
    p.state.stripCursor = p.state.sectionTable[static_cast<std::size_t>(code)];
    redrawStrip(p);
}

void pick(Program& p, std::int16_t code) {
    ProgramState& s = p.state;
    // a..z label strip places 0..25 and A..M places 26..38.
    const int offset = code >= 97 ? -136 : -78;
    s.selectedGlyph = static_cast<GlyphNumber>(s.stripCursor + offset + code);
    if (s.slotCount < lastSlot) {
        ++s.slotCount;
    }
    drawPreview(p);
}

void removeLastPick(Program& p) {
    ProgramState& s = p.state;
    if (s.slotCount == 0) {
        return;
    }
    --s.slotCount;
    const std::int16_t n = s.slotCount;
    // The emptied slots take the removed character's symbol, so picking again restores it.
    const std::int16_t removedSymbol = s.slotSymbol[static_cast<std::size_t>(n + 1)];
    for (int k = n + 1; k <= lastSlot; ++k) {
        s.slotSymbol[static_cast<std::size_t>(k)] = removedSymbol;
    }
    // The Canvas keeps the cells: the writer never reads slots above slotCount, and the next
    // pick into this slot rewrites all of them.
    const layout::Box slot = layout::slotBox(n);
    p.screen.fillBox(slot.x, slot.y, slot.width, slot.height, 0);
}

}  // namespace

void runMainSelection(Program& p) {
    const std::string f1 = dosKey::scanKey(dosKey::f1);
    const std::string left = dosKey::scanKey(dosKey::left);
    const std::string right = dosKey::scanKey(dosKey::right);
    for (;;) {
        constexpr layout::Box box = layout::mainBox;
        const std::string key = KeyWait(p, box.x, box.y, box.width, box.height);
        const std::int16_t code = keyCode(key);
        p.screen.drawBox(box.x, box.y, box.width, box.height, 0);
        if (code == 27) {
            return;
        }
        if (code == 0) {
            // A one-byte key of code 0 (redirected input) matches none of these and rings.
            if (key == f1) {
                removeLastPick(p);
            } else if (key == left) {
                pageLeft(p);
            } else if (key == right) {
                pageRight(p);
            } else {
                beep(p);
            }
        } else if (code >= 1 && code <= 26) {
            jumpToSection(p, code);
        } else if ((code >= 65 && code <= 77) || (code >= 97 && code <= 122)) {
            pick(p, code);
        } else if (code == 32) {
            runFaceSelector(p);
        } else {
            beep(p);
        }
    }
}

}  // namespace kitvu
