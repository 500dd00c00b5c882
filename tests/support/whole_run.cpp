/*
 * Feeds scripted keys to the whole program and draws glyph rows and canvas rows as text of the
 * same form, so that tests can compare the two directly.
 */
#include "support/whole_run.h"

#include <gtest/gtest.h>

#include "driver/driver.h"

namespace kitvu::test {

std::string times(int count, const std::string& key) {
    std::string keys;
    for (int i = 0; i < count; ++i) {
        keys += key;
    }
    return keys;
}

const std::string& patternFont() {
    static const std::string font = makeFontFile("");
    return font;
}

void runKeys(FakeMachine& machine, const std::string& keys) {
    writeFile("kitvu.fnt", patternFont());
    machine.keyboard.typeAll(keys);
    ASSERT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.keyboard.pending(), 0u);
}

std::string patternPixels(int n, int r, int face) {
    const auto [first, second] = patternRow(n, r, face);
    // The first byte holds the left eight pixels: 0x80 and 0x01 give a "#" at each end.
    const unsigned bits = static_cast<unsigned>(first) << 8 | second;
    std::string row;
    for (int bit = 15; bit >= 0; --bit) {
        row += (bits >> bit & 1U) ? '#' : '.';
    }
    return row;
}

std::string canvasRow(const ProgramState& s, int slot, int r) {
    std::string row;
    for (int i = 1; i <= 16; ++i) {
        // Slots and cells count from 1, with 16 cells to a slot: slot 2 covers cells 17 to 32.
        row += s.canvas[static_cast<std::size_t>(16 * (slot - 1) + i)][static_cast<std::size_t>(r)]
                   ? '#'
                   : '.';
    }
    return row;
}

}  // namespace kitvu::test
