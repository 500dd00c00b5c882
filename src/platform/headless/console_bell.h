// The bell as direct console output: the BEL character to standard output.
#pragma once

#include "platform/bell.h"
#include "platform/console.h"

namespace kitvu {

class ConsoleBell final : public Bell {
  public:
    explicit ConsoleBell(Console& console) : console_(console) {}
    void beep() override { console_.writeStandardOutput("\a"); }

  private:
    Console& console_;
};

}  // namespace kitvu
