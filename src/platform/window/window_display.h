// The window presenter: the 640 x 480 surface in a resizable desktop window, scaled by a whole
// factor with square pixels and black bars around it, and the keyboard and bell of that
// window. Only changed pixels are drawn, and a frame goes out only when some changed; waiting
// for a key sleeps in the system's event wait. Closing the window ends the key source.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "display/display_surface.h"
#include "display/shown_pixels.h"
#include "platform/bell.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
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

    // Whether a graphical display is there to open a window on (X11 or Wayland). Written here,
    // needing no SDL, so that the program can ask before it opens the window module.
    static bool reachable() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

    // Whether the user named a video driver of their own (SDL_VIDEODRIVER), which may need no
    // display at all: a chosen window is then tried even where none is reachable.
    static bool driverChosen() { return named("SDL_VIDEODRIVER"); }

    bool start() override;
    void present(const DisplaySurface& surface) override;
    void restore() override;
    bool isConsole() const override { return true; }

    std::string pollKey() override;
    void waitForInput(double seconds) override;
    bool inputEnded() const override;

    void beep() override;

    // The window's X11 id, so that tools and tests can find it; 0 when not on X11 or not open.
    std::uint64_t nativeWindow() const;

  private:
    struct Window;

    static bool named(const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && value[0] != '\0';
    }

    void handleEvent(const SDL_Event& event);
    void pumpEvents();
    void drawAll();
    void drawChanges(const DisplaySurface& surface);

    std::unique_ptr<Window> window_;
    bool videoStarted_ = false;
    bool closed_ = false;
    WindowDestroyWatch destroyWatch_;
    // What the window shows, in surface pixels: the base for finding what changed.
    ShownPixels shown_;
};

}  // namespace kitvu
