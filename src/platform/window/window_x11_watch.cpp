#include "platform/window/window_x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(KITVU_WINDOW_X11)
// Last, because Xlib defines macros with common names.
#include <X11/Xlib.h>
#endif

namespace kitvu {

#if defined(KITVU_WINDOW_X11)

namespace {

// Xlib calls the error handler from inside any request, with no room for a context: the one
// watched window lives here.
XID watchedWindow = 0;
bool watchedWindowGone = false;
XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    if (watchedWindow != 0 && error->resourceid == watchedWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        watchedWindowGone = true;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void WindowDestroyWatch::begin() {
    if (begun_) {
        return;
    }
    begun_ = true;
    watchedWindow = 0;
    watchedWindowGone = false;
    previousHandler = XSetErrorHandler(onXError);
}

void WindowDestroyWatch::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!begun_ || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    window_ = info.info.x11.window;
    watchedWindow = info.info.x11.window;
    watchedWindowGone = false;
    // The server's word that the window is gone comes as an event SDL passes on only if asked.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowDestroyWatch::destroyed(const SDL_Event& event) {
    if (window_ != 0 && event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr &&
        event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == window_) {
            watchedWindowGone = true;
        }
    }
    return destroyed();
}

bool WindowDestroyWatch::destroyed() const {
    return window_ != 0 && watchedWindowGone;
}

void WindowDestroyWatch::stop() {
    if (!begun_) {
        return;
    }
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
    watchedWindow = 0;
    begun_ = false;
    window_ = 0;
}

#else

void WindowDestroyWatch::begin() {}
void WindowDestroyWatch::watch(SDL_Window*) {}
bool WindowDestroyWatch::destroyed(const SDL_Event&) {
    return false;
}
bool WindowDestroyWatch::destroyed() const {
    return false;
}
void WindowDestroyWatch::stop() {}

#endif

}  // namespace kitvu
