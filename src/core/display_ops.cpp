/*
 * Passes display requests to the program's screen and presenter, and turns a refusal into error 5,
 * which raiseError throws with the current step. The presenterStarted flag set here steers where
 * errors.cpp writes its report and whether endProgram restores the display.
 */
#include "core/display_ops.h"

#include <vector>

#include "core/error_numbers.h"
#include "core/errors.h"

namespace kitvu {

void clearScreen(Program& p) {
    p.screen.clearScreen();
}

void setScreenMode(Program& p) {
    if (!p.host.presenter.start()) {
        raiseError(p, errorNumber::illegalFunctionCall);
    }
    // Set only after a successful start, so a failed one leaves nothing for endProgram to restore.
    p.presenterStarted = true;
    p.screen.setScreenMode();
}

void restoreScreenMode(Program& p) {
    p.screen.restoreScreenMode();
    p.host.presenter.restore();
    p.presenterStarted = false;
}

void moveTextCursor(Program& p, std::int16_t row, std::int16_t column) {
    if (!p.screen.moveTextCursor(row, column)) {
        raiseError(p, errorNumber::illegalFunctionCall);
    }
}

void putImage(Program& p, std::int16_t x, std::int16_t y,
              const std::array<std::int16_t, 19>& image) {
    const int width = image[1];
    const int height = image[2];
    // Words hold their bytes in memory order, first byte low, as the file reads gave them.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(32);
    for (std::size_t word = 3; word < image.size(); ++word) {
        const auto value = static_cast<std::uint16_t>(image[word]);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    // Rows fill whole bytes: 16 x 16 needs 16 * 2 = 32, all that words 3 to 18 hold. Negative
    // sizes are refused before the span is built.
    const std::size_t needed = static_cast<std::size_t>(height) * ((width + 7) / 8);
    if (width < 0 || height < 0 || needed > bytes.size()) {
        raiseError(p, errorNumber::illegalFunctionCall);
    }
    if (!p.screen.putImage(x, y, width, height, std::span(bytes.data(), needed))) {
        raiseError(p, errorNumber::illegalFunctionCall);
    }
}

}  // namespace kitvu
