#include "app/run_command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_setup.h"
#include "app/png_file.h"
#include "app/same_file.h"
#include "batch/render_command.h"
#include "codes/shown_value.h"
#include "core/program.h"
#include "driver/driver.h"
#include "options/option_docs.h"
#include "platform/headless/script_keyboard.h"
#include "platform/places/font_search.h"
#include "platform/posix/font_file.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_system_files.h"
#include "platform/posix/read_ahead_files.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/stream_keyboard.h"
#include "platform/terminal/terminal_display.h"

namespace kitvu {

namespace {

constexpr const char* versionText = "kitvu " KITVU_VERSION "\n";
// The files the program reads and writes when nothing else is named: the font it makes here
// when it finds none, the text art of an output name left as it was.
constexpr const char* defaultFontName = "kitvu.fnt";
constexpr const char* defaultOutputName = "TEMP.TXT";

// What is wrong with the font that --font names, or "" when it can be read.
std::string unreadableFont(const std::string& path) {
    std::string problem;
    const int fd = openFontFile(path, problem);
    if (fd >= 0) {
        ::close(fd);
    }
    return problem;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    // The batch front ends are subcommands; anything else is the interactive program.
    const bool render = argc > 1 && std::string_view(argv[1]) == "render";
    if (render || (argc > 1 && std::string_view(argv[1]) == "font")) {
        try {
            return render ? runRenderCommand(argc - 1, argv + 1)
                          : runFontCommand(argc - 1, argv + 1);
        } catch (const std::bad_alloc&) {
            // Said without allocating: there may be no memory for a string.
            static constexpr char message[] = "kitvu: out of memory\n";
            posixIo::writeAll(STDERR_FILENO, message, sizeof message - 1);
            return 1;
        }
    }
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "kitvu: " << parsed.error << "\nTry 'kitvu --help' for more information.\n";
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        return writeHelp(helpText(Command::program));
    }
    if (options.version) {
        return writeHelp(versionText);
    }

    const std::string self = runningExecutable();
    std::vector<std::string> passedOver;
    const std::optional<FontLocation> font = findFont(options.font, self, &passedOver);
    // The screenshot comes last: over the font or the text art, it would destroy what it shows.
    const std::string fontPath = font ? font->path : defaultFontName;
    for (const auto& [file, what] :
         {std::pair{fontPath, "the font file"},
          std::pair{std::string(defaultOutputName), "the output file"}}) {
        if (!options.screenshot.empty() && namesSameFile(options.screenshot, file)) {
            std::cerr << "kitvu: --screenshot=" << shownValue(options.screenshot) << " names "
                      << what << "\nTry 'kitvu --help' for more information.\n";
            return 2;
        }
    }

    // Everything that can be said before the screen changes is said now.
    for (const std::string& line : passedOver) {
        std::cerr << "kitvu: " << line << "\n";
    }
    const std::string unavailable = displayUnavailable(options.display);
    if (!unavailable.empty()) {
        std::cerr << "kitvu: " << unavailable << "\n";
        return 1;
    }
    if (!options.font.empty()) {
        const std::string wrong = unreadableFont(options.font);
        if (!wrong.empty()) {
            std::cerr << "kitvu: " << shownValue(options.font) << ": " << wrong << "\n";
            return 1;
        }
    }
    PosixConsole console;
    RealClock clock;
    PosixSystemFiles system;
    ReadAheadFiles files(system);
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
    std::string screenshotReason;
    const Program* running = nullptr;
    Host host{*keyboard, clock, *display.bell, console, *display.presenter, files};
    if (!options.screenshot.empty()) {
        host.atEnd = [&](const DisplaySurface& surface) {
            // The output name may have been typed in the program: its art is kept.
            if (running != nullptr && running->state.slotCount > 0 &&
                namesSameFile(options.screenshot, running->state.outputName)) {
                screenshotFailed = true;
                screenshotReason = ": it is the output file";
            } else {
                screenshotFailed = !writeScreenshotPng(options.screenshot, surface);
            }
        };
    }

    int exitCode = 0;
    try {
        Program program(host);
        running = &program;
        if (font && !font->inCurrentFolder) {
            program.fontElsewhere = font->path;
        }
        exitCode = runProgram(program);
    } catch (const std::exception& failure) {
        display.presenter->restore();
        std::cerr << "kitvu: internal error: " << failure.what() << "\n";
        return 70;
    }
    display.presenter->restore();
    if (!font) {
        // The run made the current folder's font file unless it failed before it could.
        struct stat made {};
        if (::stat("kitvu.fnt", &made) == 0 && S_ISREG(made.st_mode) && made.st_size == 0) {
            std::cerr << "kitvu: no font file was found, so an empty kitvu.fnt was made in this "
                         "folder and\nthe glyphs were blank. Delete it before the next run: it "
                         "would be found first.\n";
        } else {
            std::cerr << "kitvu: no font file was found.\n";
        }
        std::cerr << fontSearchHelp(self);
    }
    if (screenshotFailed) {
        std::cerr << "kitvu: cannot write the screenshot " << shownValue(options.screenshot)
                  << screenshotReason << "\n";
        return 1;
    }
    return exitCode;
}

}  // namespace kitvu
