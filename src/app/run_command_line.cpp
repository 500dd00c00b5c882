#include "app/run_command_line.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_setup.h"
#include "app/png_file.h"
#include "core/program.h"
#include "driver/driver.h"
#include "platform/headless/script_keyboard.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_system_files.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/stream_keyboard.h"
#include "platform/terminal/terminal_display.h"

namespace kitvu {

namespace {

constexpr const char* versionText = "kitvu " KITVU_VERSION "\n";

}  // namespace

int runCommandLine(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "kitvu: " << parsed.error << "\nTry 'kitvu --help' for more information.\n";
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << versionText;
        return 0;
    }

    PosixConsole console;
    RealClock clock;
    PosixSystemFiles files;
    DisplaySetup display = setUpDisplay(options, console);

    // Where the keys come from, first match wins: the script, redirected standard input, the
    // window or terminal that shows the screen, the controlling terminal in raw mode, else
    // standard input as it is (/dev/null: no keys at all).
    std::unique_ptr<Keyboard> ownKeyboard;
    Keyboard* keyboard = display.keyboard;
    if (options.keys) {
        ownKeyboard = std::make_unique<ScriptKeyboard>(*options.keys);
    } else if (console.inputRedirected()) {
        ownKeyboard = std::make_unique<StreamKeyboard>(STDIN_FILENO);
    } else if (keyboard == nullptr && TerminalDisplay::reachable()) {
        ownKeyboard = std::make_unique<TerminalDisplay>();
    } else if (keyboard == nullptr) {
        ownKeyboard = std::make_unique<StreamKeyboard>(STDIN_FILENO);
    }
    if (ownKeyboard) {
        keyboard = ownKeyboard.get();
    }

    bool screenshotFailed = false;
    Host host{*keyboard, clock, *display.bell, console, *display.presenter, files};
    if (!options.screenshot.empty()) {
        host.atEnd = [&](const DisplaySurface& surface) {
            screenshotFailed = !writeScreenshotPng(options.screenshot, surface);
        };
    }

    int exitCode = 0;
    try {
        Program program(host);
        exitCode = runProgram(program);
    } catch (const std::exception& failure) {
        display.presenter->restore();
        std::cerr << "kitvu: internal error: " << failure.what() << "\n";
        return 70;
    }
    display.presenter->restore();
    if (screenshotFailed) {
        std::cerr << "kitvu: cannot write the screenshot " << options.screenshot << "\n";
        return 1;
    }
    return exitCode;
}

}  // namespace kitvu
