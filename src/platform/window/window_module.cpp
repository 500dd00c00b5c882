// The window module's C table over the window presenter; this file is built into the module
// alone. Nothing thrown gets past it: a failure of the window is a window that does not open
// or a frame that is not drawn, never an exception in the program's run-time.
#include "platform/window/window_module.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/window/window_display.h"

struct kitvu_window {
    kitvu::WindowDisplay display;
};

namespace {

using kitvu::WindowDisplay;

void tell(const std::string& text, char* why, size_t whySize) {
    if (why == nullptr || whySize == 0) {
        return;
    }
    const size_t length = std::min(text.size(), whySize - 1);
    std::memcpy(why, text.data(), length);
    why[length] = '\0';
}

int canOpenDisplay(char* why, size_t whySize) noexcept {
    try {
        std::string reason;
        if (WindowDisplay::canOpenDisplay(reason)) {
            return 1;
        }
        tell(reason, why, whySize);
    } catch (const std::exception& failure) {
        tell(std::string("the window module failed: ") + failure.what(), why, whySize);
    } catch (...) {
        tell("the window module failed", why, whySize);
    }
    return 0;
}

kitvu_window* open(char* why, size_t whySize) noexcept {
    kitvu_window* window = nullptr;
    try {
        window = new kitvu_window;
        if (window->display.start()) {
            return window;
        }
        std::string reason;
        if (WindowDisplay::canOpenDisplay(reason)) {
            reason = "the window could not be made";
        }
        tell(reason, why, whySize);
    } catch (const std::exception& failure) {
        tell(std::string("the window module failed: ") + failure.what(), why, whySize);
    } catch (...) {
        tell("the window module failed", why, whySize);
    }
    delete window;
    return nullptr;
}

void close(kitvu_window* window) noexcept {
    delete window;  // the presenter's destructor restores and frees everything
}

void present(kitvu_window* window, const uint8_t* pixels) noexcept {
    try {
        window->display.present(pixels);
    } catch (...) {
        // A frame that could not be drawn: the next one draws what changed since the last.
    }
}

int nextEvent(kitvu_window* window, kitvu_window_event* event) noexcept {
    try {
        *event = kitvu_window_event{};
        const std::string key = window->display.pollKey();
        if (!key.empty()) {
            event->type = KITVU_WINDOW_EVENT_KEY;
            event->code = static_cast<uint8_t>(key[0]);
            event->scan = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
            return 1;
        }
        WindowDisplay::Pointer pointer;
        if (window->display.takePointer(pointer)) {
            if (pointer.kind == WindowDisplay::Pointer::Kind::click) {
                event->type = KITVU_WINDOW_EVENT_CLICK;
                event->x = static_cast<int16_t>(pointer.x);
                event->y = static_cast<int16_t>(pointer.y);
                event->button = static_cast<int16_t>(pointer.button);
            } else {
                event->type = KITVU_WINDOW_EVENT_WHEEL;
                event->x = static_cast<int16_t>(pointer.x);
                event->y = static_cast<int16_t>(pointer.y);
                event->wheel = pointer.wheel;
            }
            return 1;
        }
    } catch (...) {
        // As if nothing had come: the next call tries again.
    }
    return 0;
}

void wait(kitvu_window* window, double seconds) noexcept {
    try {
        window->display.waitForInput(seconds);
    } catch (...) {
    }
}

int ended(const kitvu_window* window) noexcept {
    return window->display.inputEnded() ? 1 : 0;
}

void bell(kitvu_window* window) noexcept {
    try {
        window->display.beep();
    } catch (...) {
    }
}

uint64_t nativeWindow(const kitvu_window* window) noexcept {
    try {
        return window->display.nativeWindow();
    } catch (...) {
        return 0;
    }
}

constexpr kitvu_window_table table{
    KITVU_WINDOW_TABLE_VERSION,
    sizeof(kitvu_window_table),
    &canOpenDisplay,
    &open,
    &close,
    &present,
    &nextEvent,
    &wait,
    &ended,
    &bell,
    &nativeWindow,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kitvu_window_table* kitvu_window_table_get(
    void) {
    return &table;
}
