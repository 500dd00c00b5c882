// The time of day, as the key wait's blinking needs it, and a pause of the program's own.
#pragma once

namespace kitvu {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since local midnight in hundredths, single precision: 0 .. 86,399.99.
    virtual float clockSeconds() = 0;
    // Lets about `seconds` pass before returning (the error report's brief pause before its
    // key wait).
    virtual void pause(double seconds) = 0;
};

}  // namespace kitvu
