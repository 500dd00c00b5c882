// The window's bell: a short tone through the sound device. The device, and the audio part of
// SDL with it, is open only while a tone plays, so that an idle program is not woken by it.
// Without a sound device the bell is silent.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace kitvu {

// One bell tone as signed 16-bit mono samples: the PC speaker's 896 Hz square wave, softened
// at both ends so that it does not click.
std::vector<std::int16_t> bellTone(int sampleRate);

class WindowTone {
  public:
    using Clock = std::chrono::steady_clock;

    WindowTone() = default;
    ~WindowTone();
    WindowTone(const WindowTone&) = delete;
    WindowTone& operator=(const WindowTone&) = delete;

    // Starts a tone, opening the device if needed. A bell that rings while one tone plays adds
    // one more after it, but no further: a burst of refused keys must not queue minutes of sound.
    void play();
    // Closes the device once the last tone has had time to sound. Call it from every wait.
    void service();
    // Closes the device at once.
    void stop();

    bool open() const { return device_ != 0; }
    // When the device is to close; meaningful only while open().
    Clock::time_point closeDue() const { return closeDue_; }

  private:
    std::uint32_t device_ = 0;
    int sampleRate_ = 0;
    Clock::time_point closeDue_{};
};

}  // namespace kitvu
