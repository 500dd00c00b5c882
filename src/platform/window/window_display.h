// The window presenter: the 640 x 480 surface in a resizable desktop window, scaled by a whole
// factor with square pixels and black bars around it, and the keyboard and bell of that
// window. Only changed pixels are drawn, and a frame goes out only when some changed; waiting
// for a key sleeps in the system's event wait. Closing the window ends the key source. Mouse
// presses and the wheel are kept, in surface pixels, for whoever turns them into keys.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display/display_surface.h"
#include "display/shown_pixels.h"
#include "platform/bell.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/window/window_environment.h"
#include "platform/window/window_x11_watch.h"

// SDL stays out of this header, so that the program that opens the window module needs none of it.
union SDL_Event;

namespace kitvu {

class WindowDisplay final : public Presenter, public Keyboard, public Bell {
  public:
    WindowDisplay();  // opens nothing
    ~WindowDisplay() override;
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // Whether a graphical display is named (see window_environment.h).
    static bool reachable() { return windowEnvironment::displayNamed(); }
    static bool driverChosen() { return windowEnvironment::driverChosen(); }

    // Whether a window could be opened now: opens the display and closes it again. When not,
    // `why` says so for the user. True at once while this process has the display open.
    static bool canOpenDisplay(std::string& why);

    // A press of a mouse button over the surface, or a turn of the wheel over the window.
    struct Pointer {
        enum class Kind { click, wheel } kind = Kind::click;
        int x = 0;  // surface pixels: of a click, or of the mouse when the wheel turned
        int y = 0;
        int button = 0;  // 1 left, 2 middle, 3 right
        int wheel = 0;   // positive away from the user
    };

    bool start() override;
    void present(const DisplaySurface& surface) override;
    // The same for a bare surface: width x height bytes, 0 or 1, row by row.
    void present(const std::uint8_t* pixels);
    void restore() override;
    bool isConsole() const override { return true; }

    std::string pollKey() override;
    void waitForInput(double seconds) override;
    bool inputEnded() const override;

    void beep() override;

    // The oldest waiting pointer event, removed; false when none is waiting.
    bool takePointer(Pointer& pointer);

    // The window's X11 id, so that tools and tests can find it; 0 when not on X11 or not open.
    std::uint64_t nativeWindow() const;

  private:
    struct Window;

    void handleEvent(const SDL_Event& event);
    void pumpEvents();
    void drawAll();
    void drawChanges(const std::uint8_t* incoming);
    void notePointer(const Pointer& pointer);

    std::unique_ptr<Window> window_;
    bool videoStarted_ = false;
    bool closed_ = false;
    WindowDestroyWatch destroyWatch_;
    // What the window shows, in surface pixels: the base for finding what changed.
    ShownPixels shown_;
    std::deque<Pointer> pointers_;
};

}  // namespace kitvu
