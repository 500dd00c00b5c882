// The time of day from the system clock, in local time, to the hundredth of a second.
#pragma once

#include "platform/clock.h"

namespace kitvu {

class RealClock final : public Clock {
  public:
    float clockSeconds() override;
};

}  // namespace kitvu
