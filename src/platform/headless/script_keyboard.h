// Keys from a script given on the command line, all waiting from the start; when the script
// runs out, the input has ended.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace kitvu {

class ScriptKeyboard final : public Keyboard {
  public:
    explicit ScriptKeyboard(const std::vector<std::string>& keys)
        : keys_(keys.begin(), keys.end()) {}
    std::string pollKey() override {
        if (keys_.empty()) {
            return "";
        }
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void waitForInput(double) override {}
    bool inputEnded() const override { return keys_.empty(); }

  private:
    std::deque<std::string> keys_;
};

}  // namespace kitvu
