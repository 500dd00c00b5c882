// The graphics modes on terminals of many pixels, through a pseudo-terminal: what the terminal
// shows in the end is the surface with each pixel a whole square, in the middle of the
// terminal, after a first frame and a second one that changed a little.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness/pixel_terminal.h"
#include "harness/pty_session.h"
#include "platform/terminal/terminal_display.h"

namespace kitvu {
namespace {

using test::PixelTerminal;
using test::PtyChild;
using test::PtySize;
using test::reportLine;

DisplaySurface firstSurface() {
    DisplaySurface surface;
    surface.setScreenMode();
    surface.moveTextCursor(2, 3);
    surface.writeText("Scaled and centred");
    surface.drawBox(28, 380, 175, 21, 1);
    surface.drawBox(0, 0, 639, 479, 1);  // the edges show where the picture ends
    std::vector<std::uint8_t> noise(16 * 40);
    std::uint32_t seed = 4321;
    for (auto& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    surface.putImage(100, 100, 128, 40, noise);
    surface.putImage(300, 413, 128, 40, noise);
    return surface;
}

// A blink of the box and a new strip: what the second frame sends.
DisplaySurface secondSurface() {
    DisplaySurface surface = firstSurface();
    surface.drawBox(28, 380, 175, 21, 0);
    surface.fillBox(1, 415, 630, 17, 0);
    surface.moveTextCursor(27, 5);
    surface.writeText("a new strip");
    return surface;
}

struct ScaleCase {
    const char* what;
    TerminalMode mode;
    PtySize size;
    int cellWidth;
    int cellHeight;
    int scale;
    int left;
    int top;
};

TEST(TerminalScaling, KittyAndSixelShowTheScreenScaledByTheLargestWholeFactorAndCentred) {
    const std::vector<ScaleCase> cases = {
        {"kitty at 2x", TerminalMode::kitty, {40, 100, 1400, 1120}, 14, 28, 2, 60, 80},
        {"kitty at 3x", TerminalMode::kitty, {75, 200, 2000, 1500}, 10, 20, 3, 40, 30},
        // Sixel keeps out of the last row: 39 rows of 28 pixels, 74 of 20.
        {"sixel at 2x", TerminalMode::sixel, {40, 100, 1400, 1120}, 14, 28, 2, 60, 66},
        {"sixel at 3x", TerminalMode::sixel, {75, 200, 2000, 1500}, 10, 20, 3, 40, 20},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(
            [&c](int report) {
                ::setenv("TERM", "xterm-256color", 1);
                ::unsetenv("TMUX");
                TerminalDisplay display(c.mode);
                if (!display.start()) {
                    return 3;
                }
                display.present(firstSurface());
                display.present(secondSurface());
                reportLine(report, "shown");
                display.waitForInput(5.0);
                display.restore();
                return 0;
            },
            c.size);
        ASSERT_EQ(child.nextReport(), "shown");
        while (child.pump(100)) {
        }
        const std::string output = child.output();
        PixelTerminal terminal(c.size.rows, c.size.columns, c.cellWidth, c.cellHeight);
        terminal.feed(output);
        EXPECT_TRUE(terminal.problems.empty()) << terminal.problems.front();
        EXPECT_EQ(terminal.scrolls, 0);
        const DisplaySurface expected = secondSurface();
        int wrong = 0;
        int outside = 0;
        for (int y = 0; y < terminal.height(); ++y) {
            for (int x = 0; x < terminal.width(); ++x) {
                const int sx = x - c.left;
                const int sy = y - c.top;
                const int shown = terminal.pixel(x, y);
                if (sx >= 0 && sy >= 0 && sx < 640 * c.scale && sy < 480 * c.scale) {
                    wrong += shown != expected.pixel(sx / c.scale, sy / c.scale);
                } else {
                    outside += shown == 1;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outside, 0) << "white pixels beside the picture";
        child.type("q");
        EXPECT_EQ(child.waitForExit(), 0);
    }
}

}  // namespace
}  // namespace kitvu
