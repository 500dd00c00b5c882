// Chooses and builds the presenter, and with it the keyboard and bell that belong to it.
#pragma once

#include <memory>
#include <string>

#include "app/command_line.h"
#include "platform/bell.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"

namespace kitvu {

struct DisplaySetup {
    std::shared_ptr<Presenter> presenter;
    Keyboard* keyboard = nullptr;  // null when the presenter brings no keys (none)
    Bell* bell = nullptr;
    std::shared_ptr<void> owner;  // keeps whatever the pointers point into alive
};

// Why the chosen presenter cannot start, with what to do instead; "" when it can, or when the
// program chooses for itself.
std::string displayUnavailable(DisplayChoice choice);

// With no choice: a window when a graphical display is reachable and the window module opens,
// else the terminal when there is one, else none. A chosen presenter that starts nonetheless
// fails later, at the mode set.
DisplaySetup setUpDisplay(const Options& options, Console& console);

}  // namespace kitvu
