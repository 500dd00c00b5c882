// main() of the browser build: runs the program on the page's canvas and tells the page which
// file the run wrote. Each run has a folder of its own in the in-memory file system, holding a
// link to the preloaded font, so that a file of an earlier run is never taken for this run's.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <string>

#include "codes/cp437.h"
#include "core/file_access.h"
#include "core/program.h"
#include "core/program_error.h"
#include "driver/driver.h"
#include "font/font_layout.h"
#include "font/glyph_characters.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_system_files.h"
#include "platform/posix/real_clock.h"
#include "platform/web/web_display.h"

namespace {

// clang-format off
// The page's end of a run: the written file's path, or "" when the run wrote none.
EM_JS(void, kitvuRunEnded, (const char* writtenPath), {
    if (Module.onKitvuEnd) {
        Module.onKitvuEnd(UTF8ToString(writtenPath));
    }
});
// The page's end of a run that failed inside the program.
EM_JS(void, kitvuRunFailed, (const char* reason), {
    if (Module.onKitvuFailure) {
        Module.onKitvuFailure(UTF8ToString(reason));
    }
});
// The page's report of what the program shows: the mode (its step number), the picks, the
// face, the strip and the output name, each time one of them changed.
EM_JS(void, kitvuStateShown, (int step, int picks, int lastPick, int face, int stripCursor,
                              const char* outputName), {
    if (Module.onKitvuState) {
        Module.onKitvuState({step : step, picks : picks, lastPick : lastPick, face : face,
                             stripCursor : stripCursor, outputName : UTF8ToString(outputName)});
    }
});
// clang-format on

// What the page is told of the program's state, sent again only when it changed.
struct ShownState {
    int step = -1;
    int picks = -1;
    int lastPick = -1;
    int face = -1;
    int stripCursor = -1;
    std::string outputName;

    bool operator==(const ShownState&) const = default;
};

void reportState(const kitvu::Program& program, ShownState& shown) {
    const kitvu::ProgramState& state = program.state;
    ShownState now;
    now.step = program.currentStep;
    now.picks = state.slotCount;
    now.lastPick = state.selectedGlyph;
    now.face = state.faceOffset == kitvu::faceSize ? 1 : 0;
    now.stripCursor = state.stripCursor;
    now.outputName = state.outputName;
    if (now == shown) {
        return;
    }
    shown = now;
    kitvuStateShown(now.step, now.picks, now.lastPick, now.face, now.stripCursor,
                    now.outputName.c_str());
}

// The file that a run which ended through Esc has written: only picks are written, and a run
// that ended in an error report offers nothing.
std::string writtenFile(kitvu::Program& program) {
    if (program.currentError != 0 || program.state.slotCount == 0) {
        return "";
    }
    try {
        const std::string path = kitvu::completePath(program, program.state.outputName);
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? path : "";
    } catch (const kitvu::ProgramError&) {
        return "";
    }
}

}  // namespace

// Runs the program once, from the first screen to its end. The page calls it again for
// "Run again" (asynchronously: the run sleeps between keys).
extern "C" EMSCRIPTEN_KEEPALIVE void kitvu_run() {
    static int runs = 0;
    if (runs == 0) {
        // The page's font is read-only to every run, so that an output name that leads to it
        // (../kitvu.fnt, /kitvu.fnt) keeps it for the later runs in the tab.
        ::chmod("/kitvu.fnt", 0444);
    }
    const std::string folder = "/run" + std::to_string(++runs);
    ::mkdir(folder.c_str(), 0777);
    ::symlink("/kitvu.fnt", (folder + "/kitvu.fnt").c_str());
    ::chdir(folder.c_str());

    kitvu::PosixConsole console;
    kitvu::RealClock clock;
    kitvu::PosixSystemFiles files;
    kitvu::WebDisplay display;
    kitvu::Host host{display, clock, display, console, display, files};
    kitvu::Program program(host);
    ShownState shown;
    display.setWaitListener([&program, &shown] { reportState(program, shown); });
    try {
        kitvu::runProgram(program);
    } catch (const std::exception& failure) {
        // A fault of the program itself, not one of its numbered errors: the page says so.
        kitvuRunFailed(failure.what());
        return;
    }
    kitvuRunEnded(writtenFile(program).c_str());
}

// The glyph record (1..4418) of character `c` in `face` (0 simplified, 1 traditional), 0 for
// none: the page names the strip's glyphs and the picks from it. It asks this way round, as the
// table of the other way round would add a fifth to the program's size.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_glyph_of_character(int face, int c) {
    return kitvu::glyphForCharacter(face, static_cast<char32_t>(c)).value_or(0);
}

// The character of a code page 437 byte, for showing the written file on the page.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_cp437_character(int code) {
    return static_cast<int>(kitvu::cp437ToUnicode[static_cast<std::size_t>(code & 0xFF)]);
}

int main() {
    kitvu_run();
    return 0;
}
