// A press of the mouse or of a finger, or a turn of the wheel (a swipe), at a pixel of the
// 640 x 480 surface, as the window, the terminal and the page report them. The program turns
// each into the key it stands for, so that its modes only ever see keys.
#pragma once

#include <functional>
#include <string>

namespace kitvu {

struct PointerEvent {
    enum class Kind {
        press,       // a click or a tap
        scrollBack,  // the wheel towards the start (away from the user), a swipe to the right
        scrollOn,    // the wheel towards the end, a swipe to the left
    };
    Kind kind = Kind::press;
    int x = 0;  // surface pixels, 0..639 and 0..479
    int y = 0;
};

// The key a pointer event stands for as the screen is now: one byte, "\0" and a scan code, or
// "" for none.
using PointerKeys = std::function<std::string(const PointerEvent&)>;

}  // namespace kitvu
