// Turns the bytes a terminal sends for its keys into keys as a DOS keyboard delivers them: one
// byte, or "\0" followed by a scan code. Pure: bytes and the time they arrived go in, keys come
// out. A lone Esc is told apart from the start of a sequence only by the time that passes
// after it, so the caller hands in the time on every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pointer.h"

namespace kitvu {

// How long held bytes wait for the rest of a sequence before they count as typed keys (Esc
// alone, Alt+O for "Esc O", ...). A lone Esc ends the program and writes its file, so a
// sequence split by a slow link must never read as Esc: 100 ms covers the gaps of ssh and
// mobile links and still feels immediate for a single Esc.
inline constexpr double defaultEscTimeout = 0.1;

// The wait in seconds that the ESCDELAY value `milliseconds` asks for, as curses reads it: a
// whole number of milliseconds, 0 to 10,000; the default for no value or any other value.
double escTimeoutFromEscDelay(const char* milliseconds);

// A press of the left mouse button or a turn of the wheel, as an SGR (1006) report gives it:
// at terminal cell row, column (1-based). Releases, motion and other buttons give none.
struct MouseReport {
    PointerEvent::Kind kind = PointerEvent::Kind::press;
    int row = 0;
    int column = 0;
};

class TerminalKeyDecoder {
  public:
    explicit TerminalKeyDecoder(double escTimeout = defaultEscTimeout) : escTimeout_(escTimeout) {}

    // `now` is in seconds on any clock that only moves forward.
    void feed(std::string_view bytes, double now);

    // The next key that is complete at `now`, or "" when none is. Sequences of keys that a
    // DOS keyboard does not have, and terminal answers that come in late, are dropped here.
    // At a mouse report it stops with "": takeMouse() then gives the report, and the keys
    // after it follow.
    std::string next(double now);
    std::optional<MouseReport> takeMouse() { return std::exchange(mouse_, std::nullopt); }

    // True while bytes are held that may still become a key; they are settled by a call to
    // next() at or after holdDeadline().
    bool holding() const { return !pending_.empty(); }
    double holdDeadline() const { return lastArrival_ + escTimeout_; }

  private:
    double escTimeout_;
    std::string pending_;
    double lastArrival_ = 0.0;
    std::optional<MouseReport> mouse_;
};

}  // namespace kitvu
