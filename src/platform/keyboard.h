// The keyboard as the program sees it: a poll that never waits and a wait that lets the
// process sleep until a key may be there. Keys are delivered as a DOS keyboard gives them.
#pragma once

#include <string>

#include "platform/pointer.h"

namespace kitvu {

class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // "" when no key is waiting, one byte for a key with a character code, or "\0" followed by
    // the scan code for a key without one. Keys that the layer does not know are dropped here.
    virtual std::string pollKey() = 0;

    // Blocks until a key may be waiting or `seconds` have passed, whichever comes first. It may
    // return early; callers poll again and decide for themselves.
    virtual void waitForInput(double seconds) = 0;

    // True once the source has run out for good (end of a script or of redirected input, a
    // closed window) and every key it gave has been polled.
    virtual bool inputEnded() const = 0;

    // How pointer events turn into keys from now on. A keyboard that has a pointer (the window,
    // a terminal that reports the mouse, the page) delivers the key among the typed ones, in
    // the order they came; others ignore it.
    virtual void setPointerKeys(PointerKeys keys) { static_cast<void>(keys); }
};

}  // namespace kitvu
