#include "platform/posix/real_clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace kitvu {

float RealClock::clockSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    const long hundredths = now.tv_nsec / 10'000'000;
    const long total =
        ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L + hundredths;
    return static_cast<float>(total) / 100.0f;
}

void RealClock::pause(double seconds) {
    if (!(seconds > 0)) {
        return;
    }
    // trunc, which the compiler writes inline, rather than modf from libm, which the program
    // would then load at every start.
    const double whole = std::trunc(seconds);
    const double fraction = seconds - whole;
    timespec left{static_cast<std::time_t>(whole), static_cast<long>(fraction * 1e9)};
    // A signal (a resize, a child ending) only shortens the sleep; the rest is slept after it.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace kitvu
