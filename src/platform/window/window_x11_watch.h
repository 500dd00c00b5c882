// Notices that another client of the X server destroyed the program's window (XDestroyWindow,
// a window manager gone wrong), which SDL does not report and Xlib's default error handler
// answers by ending the process. While watched, the errors about the gone window are taken as
// its close; every other error goes where it went before. One window at a time.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace kitvu {

class WindowDestroyWatch {
  public:
    // Before SDL opens the display: SDL keeps the error handler it finds and gives the errors
    // back to it when it closes the display, where the last answers about the window come in.
    void begin();
    // Watches the window from its creation, when it is an X11 one.
    void watch(SDL_Window* window);
    // Whether the window was destroyed by someone else: its destruction came as an event
    // (SDL_SYSWMEVENT), or the server refused a request about it.
    bool destroyed(const SDL_Event& event);
    bool destroyed() const;
    // After SDL closed the display: the errors go back to the handler from before begin().
    void stop();

  private:
    bool begun_ = false;
    std::uint64_t window_ = 0;
};

}  // namespace kitvu
