// Helpers for tests that run the whole program on scripted keys: the keys as the keyboard
// gives them, the pattern font, and pictures of what a glyph or a slot holds.
#pragma once

#include <string>

#include "codes/pc_keyboard.h"
#include "core/program_state.h"
#include "support/fake_host.h"

namespace kitvu::test {

inline const std::string esc = "\x1b";

// A key without a character code: "\0" and the scan code.
using dosKey::scanKey;
// `key` written `count` times.
std::string times(int count, const std::string& key);

inline const std::string f1 = scanKey(59);
inline const std::string up = scanKey(72);
inline const std::string left = scanKey(75);
inline const std::string right = scanKey(77);
inline const std::string down = scanKey(80);
// Space twice leads from the main loop into the symbol selector, three times into the name.
inline const std::string toSymbols = "  ";
inline const std::string toName = "   ";

// The pattern font of makeFontFile with an empty title, made once.
const std::string& patternFont();

// Writes the pattern font as kitvu.fnt in the current folder and runs the program from its
// start to its end on `keys`, all of which must be used.
void runKeys(FakeMachine& machine, const std::string& keys);

// Row r of glyph n of the pattern font's face 0 or 1 as "#" and ".".
std::string patternPixels(int n, int r, int face);

// Row r of a slot's Canvas cells as "#" and ".".
std::string canvasRow(const ProgramState& s, int slot, int r);

}  // namespace kitvu::test
