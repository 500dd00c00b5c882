// Everything the operating system gives the program, bundled so that a test can hand the
// whole program a fake machine.
#pragma once

#include <functional>

#include "platform/bell.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/system_files.h"

namespace kitvu {

class DisplaySurface;

struct Host {
    Keyboard& keyboard;
    Clock& clock;
    Bell& bell;
    Console& console;
    Presenter& presenter;
    SystemFiles& files;
    // Called once when the program ends, before the display is restored (the screenshot).
    std::function<void(const DisplaySurface&)> atEnd = {};
};

}  // namespace kitvu
