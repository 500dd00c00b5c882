// What the environment says about a graphical display, read without SDL, so that the program
// can decide whether to try the window before it opens the window module at all.
#pragma once

#include <cstdlib>

namespace kitvu::windowEnvironment {

inline bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Whether a graphical display is named to open a window on (X11 or Wayland). Named is not
// there: only opening it tells (a stale DISPLAY of an ssh session or a container).
inline bool displayNamed() {
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

// Whether the user named a video driver of their own (SDL_VIDEODRIVER), which may need no
// display at all: a chosen window is then tried even where none is named.
inline bool driverChosen() {
    return named("SDL_VIDEODRIVER");
}

}  // namespace kitvu::windowEnvironment
