#include "input/face_selector.h"

#include <string>

#include "codes/pc_keyboard.h"
#include "core/steps.h"
#include "input/key_wait.h"
#include "input/symbol_selector.h"
#include "screen/glyph_strip.h"

namespace kitvu {

namespace {

constexpr std::int16_t firstFaceEdge = 210;
constexpr std::int16_t secondFaceEdge = 248;
constexpr std::int16_t boxY = 380;
constexpr std::int16_t boxWidth = 38;
constexpr std::int16_t boxHeight = 21;

// Redraws the same 39 glyph numbers, now read from the current face.
void redrawStripInPlace(Program& p) {
    p.screen.fillBox(1, 415, 630, 17, 0);
    p.state.stripCursor = static_cast<std::int16_t>(p.state.stripCursor - 39);
    drawStrip(p);
}

}  // namespace

void runFaceSelector(Program& p) {
    StepScope scope(p, step::faceSelector);
    const std::string left = dosKey::scanKey(dosKey::left);
    const std::string right = dosKey::scanKey(dosKey::right);
    std::int16_t edge = p.state.faceOffset == faceSize ? secondFaceEdge : firstFaceEdge;
    for (;;) {
        const std::string key = KeyWait(p, edge, boxY, boxWidth, boxHeight);
        if (key == " ") {
            // The current face stays marked while the following modes run and after them.
            p.screen.drawBox(edge, boxY, boxWidth, boxHeight, 1);
            runSymbolSelector(p);
            return;
        }
        if (key == left || key == right) {
            p.screen.drawBox(edge, boxY, boxWidth, boxHeight, 0);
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
        p.screen.drawBox(edge, boxY, boxWidth, boxHeight, 1);
        return;
    }
}

}  // namespace kitvu
