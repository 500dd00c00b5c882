// The time of day from the system clock, in local time, to the hundredth of a second; pauses
// sleep.
#pragma once

#include "platform/clock.h"

namespace kitvu {

class RealClock final : public Clock {
  public:
    float clockSeconds() override;
    void pause(double seconds) override;
};

}  // namespace kitvu
