#include "input/key_wait.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "input/pointer_keys.h"

namespace kitvu {

namespace {
constexpr double secondsPerDay = 86400.0;
}  // namespace

std::string pollKey(Program& p) {
    std::string key = p.host.keyboard.pollKey();
    if (key.empty() && p.host.keyboard.inputEnded()) {
        endProgram(p);
    }
    return key;
}

std::string KeyWait(Program& p, std::int16_t x, std::int16_t y, std::int16_t dx, std::int16_t dy) {
    std::int16_t blinkState = 0;
    float blinkReference = 0.0f;
    // A click or a tap means what the key that does the same would mean in the mode that waits.
    p.host.keyboard.setPointerKeys([box = layout::Box{x, y, dx, dy}](const PointerEvent& event) {
        return pointerKey(event, box);
    });
    for (;;) {
        // The difference of the two single-precision readings is formed at full precision.
        const float now = p.host.clock.clockSeconds();
        if (std::fabs(static_cast<double>(now) - static_cast<double>(blinkReference)) >
            static_cast<double>(blinkInterval)) {
            blinkReference = p.host.clock.clockSeconds();
            blinkState = static_cast<std::int16_t>(1 - blinkState);
            p.screen.drawBox(x, y, dx, dy, blinkState);
        }
        std::string key = pollKey(p);
        if (!key.empty()) {
            return key;
        }
        // Nothing to do until the next toggle is due or a key comes: show the screen and sleep
        // instead of spinning. The passes themselves stay as they are, clock test first.
        presentIfChanged(p);
        // At midnight the clock falls to 0 and the box toggles at once, so wake up for that too.
        const double reading = static_cast<double>(p.host.clock.clockSeconds());
        const double dueIn = std::min(
            static_cast<double>(blinkReference) + static_cast<double>(blinkInterval) - reading,
            secondsPerDay - reading);
        p.host.keyboard.waitForInput(std::clamp(dueIn + 0.005, 0.005, 0.31));
    }
}

void beep(Program& p) {
    p.host.bell.beep();
}

std::int16_t keyCode(const std::string& key) {
    return key.empty() ? 0 : static_cast<std::int16_t>(static_cast<unsigned char>(key[0]));
}

}  // namespace kitvu
