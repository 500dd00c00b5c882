/*
 * Moves a blinking box between the two faces with the left and right keys. Each move stores
 * faceOffset and redraws the strip at once, so leaving needs no confirmation; space goes on to the
 * symbol selector, and another key just ends the mode. KeyWait can return with the box drawn or
 * erased, so each branch first puts it into a known state.
 */
#include "input/face_selector.h"

#include <string>

#include "codes/pc_keyboard.h"
#include "core/steps.h"
#include "input/key_wait.h"
#include "input/symbol_selector.h"
#include "screen/glyph_strip.h"
#include "screen/screen_layout.h"

namespace kitvu {

namespace {

using layout::firstFaceEdge;
using layout::secondFaceEdge;

void drawFaceBox(Program& p, std::int16_t edge, int colour) {
    const layout::Box box = layout::faceBox(edge);
    p.screen.drawBox(box.x, box.y, box.width, box.height, colour);
}

}  // namespace

void runFaceSelector(Program& p) {
    StepScope scope(p, step::faceSelector);
    const std::string left = dosKey::scanKey(dosKey::left);
    const std::string right = dosKey::scanKey(dosKey::right);
    std::int16_t edge = p.state.faceOffset == faceSize ? secondFaceEdge : firstFaceEdge;
    for (;;) {
        const layout::Box box = layout::faceBox(edge);
        const std::string key = KeyWait(p, box.x, box.y, box.width, box.height);
        if (key == " ") {
            // The current face stays marked while the following modes run and after them.
            drawFaceBox(p, edge, 1);
            runSymbolSelector(p);
            return;
        }
        if (key == left || key == right) {
            // Must come before edge changes, or the old face would keep its box.
            drawFaceBox(p, edge, 0);
            if (key == left) {
                edge = firstFaceEdge;
                p.state.faceOffset = 0;
            } else {
                edge = secondFaceEdge;
                p.state.faceOffset = faceSize;
            }
            redrawStripInPlace(p);
            continue;
        }
        // The key that ends the mode is used up here, not passed on.
        drawFaceBox(p, edge, 1);
        return;
    }
}

}  // namespace kitvu
