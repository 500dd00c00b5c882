// Keys read from a file descriptor one byte each, as redirected standard input gives them:
// no two-character keys, a byte 0 is a key of its own, and the end of the stream ends the input.
#pragma once

#include <deque>
#include <string>

#include "platform/keyboard.h"

namespace kitvu {

class StreamKeyboard final : public Keyboard {
  public:
    explicit StreamKeyboard(int fd) : fd_(fd) {}
    std::string pollKey() override;
    void waitForInput(double seconds) override;
    bool inputEnded() const override { return ended_ && buffered_.empty(); }

  private:
    void readAvailable(int timeoutMilliseconds);

    int fd_;
    bool ended_ = false;
    std::deque<char> buffered_;
};

}  // namespace kitvu
