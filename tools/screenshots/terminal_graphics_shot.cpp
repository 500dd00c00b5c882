// Pictures of the terminal's graphics modes, as a terminal of many pixels would show them: runs
// kitvu on a pseudo-terminal of ROWS x COLUMNS cells and PIXELWIDTH x PIXELHEIGHT pixels with
// --terminal=MODE (kitty or sixel), types KEYS (the bytes a terminal sends, e.g. $'\bab' for
// Ctrl+H, a, b), and draws what it sent with the harness's pixel terminal into OUT.png. Run it
// in a folder that holds kitvu.fnt; the program ends with Esc, and TEMP.TXT is written there.
// Usage: kitvu_terminal_graphics_shot MODE ROWS COLUMNS PIXELWIDTH PIXELHEIGHT OUT.png [KEYS]
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/png_file.h"
#include "app/run_command_line.h"
#include "harness/pixel_terminal.h"
#include "harness/pty_session.h"

int main(int argc, char** argv) {
    if (argc < 7) {
        std::cerr << "usage: kitvu_terminal_graphics_shot MODE ROWS COLUMNS PIXELWIDTH "
                     "PIXELHEIGHT OUT.png [KEYS]\n";
        return 2;
    }
    const std::string mode = argv[1];
    const kitvu::test::PtySize size{static_cast<unsigned short>(std::atoi(argv[2])),
                                    static_cast<unsigned short>(std::atoi(argv[3])),
                                    static_cast<unsigned short>(std::atoi(argv[4])),
                                    static_cast<unsigned short>(std::atoi(argv[5]))};
    if (size.rows == 0 || size.columns == 0 || size.pixelWidth == 0 || size.pixelHeight == 0) {
        std::cerr << "kitvu_terminal_graphics_shot: the sizes must be numbers above 0\n";
        return 2;
    }
    const std::string out = argv[6];
    const std::string keys = argc > 7 ? argv[7] : "";
    kitvu::test::PtyChild child(
        [&mode](int) {
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("TMUX");
            std::string option = "--terminal=" + mode;
            char program[] = "kitvu";
            char display[] = "--display=terminal";
            char* arguments[] = {program, display, option.data(), nullptr};
            return kitvu::runCommandLine(3, arguments);
        },
        size);
    if (!child.waitForOutput("\x1b[?25l")) {
        std::cerr << "kitvu_terminal_graphics_shot: the program showed nothing\n";
        return 1;
    }
    while (child.pump(300)) {
    }
    for (const char key : keys) {
        child.type(std::string(1, key));
        while (child.pump(150)) {
        }
    }
    // The screen as it stands, before Esc takes it away.
    const std::string shown = child.output();
    child.type("\x1b");
    child.waitForExit();
    kitvu::test::PixelTerminal terminal(size.rows, size.columns, size.pixelWidth / size.columns,
                                        size.pixelHeight / size.rows);
    terminal.feed(shown);
    kitvu::Bitmap bitmap;
    bitmap.width = terminal.width();
    bitmap.height = terminal.height();
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            bitmap.pixels.push_back(terminal.pixel(x, y) == 1 ? 1 : 0);
        }
    }
    for (const std::string& problem : terminal.problems) {
        std::cerr << "kitvu_terminal_graphics_shot: " << problem << "\n";
    }
    return kitvu::writeBitmapPng(out, bitmap) ? 0 : 1;
}
