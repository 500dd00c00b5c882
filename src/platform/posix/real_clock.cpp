#include "platform/posix/real_clock.h"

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

}  // namespace kitvu
