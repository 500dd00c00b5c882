// The browser as the program's display, keyboard and bell: the surface drawn on the page's
// canvas (#screen) one run of changed pixel rows at a time, keys from the canvas's key-down
// events, clicks, taps, swipes and the wheel from the page (kitvu_pointer), the bell as a short
// tone through WebAudio. Waiting for a key hands the thread back to the browser (the build uses
// ASYNCIFY), so the page stays responsive and an idle program costs no processor time between
// blinks. Emscripten builds only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "display/shown_pixels.h"
#include "platform/bell.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"

namespace kitvu {

class WebDisplay final : public Presenter, public Keyboard, public Bell {
  public:
    // At most this many keys wait; further ones are dropped, as a full keyboard buffer does.
    static constexpr std::size_t capacity = 256;

    WebDisplay();
    ~WebDisplay() override;
    WebDisplay(const WebDisplay&) = delete;
    WebDisplay& operator=(const WebDisplay&) = delete;

    bool start() override;
    void present(const DisplaySurface& surface) override;
    void restore() override {}
    // Error reports are read on the canvas, where the console of the program is.
    bool isConsole() const override { return true; }

    std::string pollKey() override;
    void waitForInput(double seconds) override;
    // The page never closes the program's input; leaving the page ends everything at once.
    bool inputEnded() const override { return false; }

    void beep() override;

    void setPointerKeys(PointerKeys keys) override { pointerKeys_ = std::move(keys); }

    // Called each time the program is about to wait for a key, everything it did drawn: the
    // page's report of the program's state hangs on it.
    void setWaitListener(std::function<void()> listener) { waitListener_ = std::move(listener); }

    // A key from the page (the key-down handler, the page's own buttons).
    void push(std::string key);
    // A click, a tap, a swipe or a wheel turn from the page; true when it gave a key.
    bool point(const PointerEvent& event);

  private:
    std::deque<std::string> keys_;
    PointerKeys pointerKeys_;
    std::function<void()> waitListener_;
    // The pixels as the canvas shows them, and the canvas's RGBA bytes.
    ShownPixels shown_;
    std::vector<std::uint32_t> rgba_;
};

}  // namespace kitvu
