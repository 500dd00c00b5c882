// What a click, a tap, a wheel turn or a swipe means on the screen, as the key that does the
// same: a press on a strip glyph (or the letter under it) is that glyph's letter; the wheel over
// the strip pages it, while the main mode waits; a press on a face label, while the face
// selector waits, is the Left or Right that chooses that face. Anything else means nothing.
#pragma once

#include <string>

#include "platform/pointer.h"
#include "screen/screen_layout.h"

namespace kitvu {

// `waiting` is the box of the mode that waits for a key (the key wait's blinking box).
std::string pointerKey(const PointerEvent& event, const layout::Box& waiting);

}  // namespace kitvu
