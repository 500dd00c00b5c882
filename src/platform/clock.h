// The time of day, as the key wait's blinking needs it.
#pragma once

namespace kitvu {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since local midnight in hundredths, single precision: 0 .. 86,399.99.
    virtual float clockSeconds() = 0;
};

}  // namespace kitvu
