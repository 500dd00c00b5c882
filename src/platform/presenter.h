// Shows the display surface to the user. A presenter holds no logic of the program: it is
// started by the mode set, given the surface whenever it changed, and stopped at the end.
#pragma once

namespace kitvu {

class DisplaySurface;

class Presenter {
  public:
    virtual ~Presenter() = default;

    // Takes over the display for the 640 x 480 mode. False when it cannot (no display, no
    // terminal): the mode set then fails with "Illegal function call".
    virtual bool start() = 0;

    // Shows the surface. Called only after start() and only when the surface changed.
    virtual void present(const DisplaySurface& surface) = 0;

    // Puts the display back as it was found. Safe to call when start() failed or never ran,
    // and more than once.
    virtual void restore() = 0;

    // True when the surface is where the user reads the console (window, terminal): error
    // reports are then drawn on it and written to standard error once it is restored.
    virtual bool isConsole() const = 0;
};

}  // namespace kitvu
