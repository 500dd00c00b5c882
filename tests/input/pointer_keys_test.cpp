/*
 * Checks which key bytes a mouse event stands for, where an empty string means that the event does
 * nothing. The box waiting for input is half of each question, since the same click can be a key
 * in one box and nothing in another. A table of cases goes through pointerKey one by one, with
 * pixels just inside and just outside the strip's edges.
 */
#include "input/pointer_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kitvu {
namespace {

using Kind = PointerEvent::Kind;

// Made from a list of characters, the string keeps its leading zero byte; made from a plain
// literal it would end there and equal the empty key.
const std::string left{'\0', '\x4b'};
const std::string right{'\0', '\x4d'};

struct Case {
    const char* what;
    layout::Box waiting;
    PointerEvent event;
    std::string key;
};

TEST(PointerKeys, StripGlyphsFaceLabelsAndTheWheelMeanTheirKeysAndNothingElseDoes) {
    const layout::Box firstFace = layout::faceBox(layout::firstFaceEdge);
    const layout::Box secondFace = layout::faceBox(layout::secondFaceEdge);
    // Glyph n, counted from 0, covers x from 2 + 16 * n to 17 + 16 * n. So z (n = 25) ends at 417,
    // A starts at 418 and M (n = 38) ends at 625. Rows 416 to 447 belong to the strip.
    const std::vector<Case> cases = {
        {"the first glyph's left edge", layout::mainBox, {Kind::press, 2, 416}, "a"},
        {"the left of the strip's band", layout::mainBox, {Kind::press, 1, 420}, ""},
        {"glyph z", layout::mainBox, {Kind::press, 16 * 25 + 17, 431}, "z"},
        {"glyph A", layout::mainBox, {Kind::press, 16 * 26 + 2, 420}, "A"},
        {"the letter under glyph M", layout::mainBox, {Kind::press, 16 * 38 + 10, 440}, "M"},
        {"right of the last glyph", layout::mainBox, {Kind::press, 626, 420}, ""},
        {"below the letters", layout::mainBox, {Kind::press, 100, 448}, ""},
        {"above the strip", layout::mainBox, {Kind::press, 100, 415}, ""},
        {"a glyph while the name is typed", layout::nameBox, {Kind::press, 40, 420}, "c"},
        {"the wheel back over the strip", layout::mainBox, {Kind::scrollBack, 300, 420}, left},
        {"the wheel on over the letters", layout::mainBox, {Kind::scrollOn, 300, 440}, right},
        {"the wheel over the preview", layout::mainBox, {Kind::scrollOn, 300, 200}, ""},
        {"the wheel in the face selector", firstFace, {Kind::scrollOn, 300, 420}, ""},
        {"the simplified label, faces open", secondFace, {Kind::press, 220, 390}, left},
        {"the traditional label, faces open", firstFace, {Kind::press, 270, 390}, right},
        {"the traditional label's left edge", firstFace, {Kind::press, 248, 380}, right},
        {"the labels, faces closed", layout::mainBox, {Kind::press, 270, 390}, ""},
        {"the labels, symbol open", layout::symbolBox, {Kind::press, 220, 390}, ""},
        {"beside the labels, faces open", firstFace, {Kind::press, 290, 390}, ""},
        {"the preview", layout::mainBox, {Kind::press, 300, 200}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pointerKey(c.event, c.waiting), c.key);
    }
}

}  // namespace
}  // namespace kitvu
