// The bell that code 7 and refused keys sound.
#pragma once

namespace kitvu {

class Bell {
  public:
    virtual ~Bell() = default;
    virtual void beep() = 0;
};

}  // namespace kitvu
