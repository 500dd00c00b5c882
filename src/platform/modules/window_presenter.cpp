/*
 * Drives a window through the module's table of C functions. start() obtains the handle that the
 * other calls pass back to the module, and restore() gives it up. While there is no handle,
 * drawing, waiting and the bell do nothing and input counts as ended.
 */
#include "platform/modules/window_presenter.h"

#include <array>

#include "display/display_surface.h"

namespace kitvu {

// present() hands over a bare pixel pointer without a size, so a mismatch has to stop the build.
static_assert(DisplaySurface::width == KITVU_WINDOW_WIDTH &&
                  DisplaySurface::height == KITVU_WINDOW_HEIGHT,
              "the window module shows the surface as it is");

bool WindowPresenter::start() {
    if (window_ != nullptr) {
        return true;
    }
    std::array<char, 512> why{};
    window_ = module_.open(why.data(), why.size());
    problem_ = window_ != nullptr ? "" : why.data();
    return window_ != nullptr;
}

void WindowPresenter::present(const DisplaySurface& surface) {
    if (window_ != nullptr) {
        module_.present(window_, surface.pixels().data());
    }
}

void WindowPresenter::restore() {
    if (window_ != nullptr) {
        module_.close(window_);
        // Cleared so that the destructor, after an explicit restore(), does not close the handle
        // twice, and start() can open again.
        window_ = nullptr;
    }
}

std::string WindowPresenter::pollKey() {
    if (window_ == nullptr) {
        return "";
    }
    kitvu_window_event event{};
    while (module_.nextEvent(window_, &event) == 1) {
        if (event.type == KITVU_WINDOW_EVENT_KEY) {
            // Code 0 gives two characters, NUL and the scan code: scan 72 becomes NUL and 'H'. The
            // braces matter, as parentheses would take the NUL as a count of 0.
            return event.code != 0 ? std::string(1, static_cast<char>(event.code))
                                   : std::string{'\0', static_cast<char>(event.scan)};
        }
        if (!pointerKeys_) {
            continue;
        }
        PointerEvent pointer;
        if (event.type == KITVU_WINDOW_EVENT_CLICK && event.button == 1) {
            pointer.x = event.x;
            pointer.y = event.y;
        } else if (event.type == KITVU_WINDOW_EVENT_WHEEL && event.wheel != 0) {
            pointer.x = event.x;  // where the mouse is, where the module tells it
            pointer.y = event.y;
            pointer.kind =
                event.wheel > 0 ? PointerEvent::Kind::scrollBack : PointerEvent::Kind::scrollOn;
        } else {
            continue;
        }
        std::string key = pointerKeys_(pointer);
        // An event that stands for no key must not end the loop, since "" is also the answer for
        // an empty queue.
        if (!key.empty()) {
            return key;
        }
    }
    return "";
}

void WindowPresenter::waitForInput(double seconds) {
    if (window_ != nullptr) {
        module_.wait(window_, seconds);
    }
}

bool WindowPresenter::inputEnded() const {
    return window_ == nullptr || module_.ended(window_) != 0;
}

void WindowPresenter::beep() {
    if (window_ != nullptr) {
        module_.bell(window_);
    }
}

std::uint64_t WindowPresenter::nativeWindow() const {
    return window_ != nullptr ? module_.nativeWindow(window_) : 0;
}

}  // namespace kitvu
