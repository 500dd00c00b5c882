// What a frame of cell mode costs on the program's own start screen, drawn from the built font:
// the time to work out and encode one blink of the main loop's box and one page of the strip,
// and their bytes; and a blink in kitty mode. The idle cost of a mode is three blinks a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file_access.h"
#include "font/glyph_character_lookup.h"
#include "input/main_selection.h"
#include "platform/headless/console_bell.h"
#include "platform/headless/none_presenter.h"
#include "platform/headless/script_keyboard.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_system_files.h"
#include "platform/posix/real_clock.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_kitty.h"
#include "screen/fixed_screen.h"
#include "screen/glyph_strip.h"

namespace kitvu {
namespace {

// Builds the whole program on a headless host, brings its start screen up in a scratch folder, and
// then times a renderer against that screen. Each benchmark owns one StartScreen and takes a first
// frame before its loop, so the loop measures a renderer that has already shown the screen. An
// iteration changes the screen, asks for a frame and adds up its size; the byte counters are
// averages over the iterations. In Machine the member order matters: bell, host and program are
// built from members declared above them.
struct Machine {
    RealClock clock;
    ScriptKeyboard keyboard{{}};
    PosixConsole console;
    ConsoleBell bell{console};
    NonePresenter presenter;
    PosixSystemFiles files;
    Host host{keyboard, clock, bell, console, presenter, files};
    Program program{host};
};

// The start screen, drawn in a scratch folder from the font the build made.
class StartScreen {
  public:
    // The old working directory is saved before the body changes it, so the destructor can go
    // back.
    StartScreen() : previous_(std::filesystem::current_path()) {
        char self[PATH_MAX] = {};
        // readlink adds no terminating zero, so the string is built from the returned length; a
        // failure gives -1, which becomes an empty path. From build/bench/program, two parent
        // steps lead to build/kitvu.fnt.
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const auto font = std::filesystem::path(std::string(self, length > 0 ? length : 0))
                              .parent_path()
                              .parent_path() /
                          "kitvu.fnt";
        // The process id keeps two runs at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kitvu-cell-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(font, folder_ / "kitvu.fnt",
                                   std::filesystem::copy_options::overwrite_existing);
        // Must come before openBinary, which names the font by a relative path.
        std::filesystem::current_path(folder_);
        Program& p = machine.program;
        p.state.glyphSize = 16;
        p.state.glyphImage[1] = 16;
        p.state.glyphImage[2] = 16;
        p.screen.setScreenMode();
        // The font has to be open before drawing, since the strip reads its glyphs from that file.
        openBinary(p, "kitvu.fnt", fontFileNumber);
        drawFixedScreen(p);
        p.state.stripCursor = 200;
        drawStrip(p);
    }
    // Closes the program's files and leaves the folder before deleting it. The error_code forms
    // keep a failed clean-up from throwing out of the destructor.
    ~StartScreen() {
        closeAllFiles(machine.program);
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would delete the same folder a second time, under the object still using it.
    StartScreen(const StartScreen&) = delete;
    StartScreen& operator=(const StartScreen&) = delete;

    Machine machine;

  private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

// Returns the renderer after its first frame, so that the caller's next frame follows on from it;
// the size of that frame goes out through firstBytes.
TerminalCellRenderer rendererShowing(const DisplaySurface& screen, double& firstBytes) {
    TerminalCellRenderer renderer;
    renderer.setOptions({glyphCharacterByBytes(), false});
    firstBytes = static_cast<double>(renderer.frame(screen).size());
    return renderer;
}

void BM_CellFrameBlink(benchmark::State& state) {
    StartScreen start;
    DisplaySurface& screen = start.machine.program.screen;
    double firstBytes = 0;
    TerminalCellRenderer renderer = rendererShowing(screen, firstBytes);
    double bytes = 0;
    int colour = 1;
    for (auto _ : state) {
        screen.drawBox(28, 380, 175, 21, colour);
        // Alternates 1, 0, 1, 0, so the average covers drawing the box and erasing it alike.
        colour = 1 - colour;
        bytes += static_cast<double>(renderer.frame(screen).size());
    }
    state.counters["first_screen_bytes"] = firstBytes;
    state.counters["blink_bytes"] = bytes / static_cast<double>(state.iterations());
}

void BM_CellFrameStripPage(benchmark::State& state) {
    StartScreen start;
    Program& p = start.machine.program;
    double firstBytes = 0;
    TerminalCellRenderer renderer = rendererShowing(p.screen, firstBytes);
    double bytes = 0;
    std::int16_t first = 200;
    for (auto _ : state) {
        state.PauseTiming();
        // The start screen already stands at 200, so the first iteration goes to 239 and the next
        // back to 200: no frame repeats the page before it.
        first = static_cast<std::int16_t>(first == 200 ? 239 : 200);
        p.state.stripCursor = first;
        // Redrawn with the clock stopped, because it reads the font file; the time is that of the
        // frame alone.
        redrawStrip(p);
        state.ResumeTiming();
        bytes += static_cast<double>(renderer.frame(p.screen).size());
    }
    state.counters["strip_page_bytes"] = bytes / static_cast<double>(state.iterations());
}

void BM_KittyFrameBlink(benchmark::State& state) {
    StartScreen start;
    DisplaySurface& screen = start.machine.program.screen;
    TerminalKittyRenderer renderer;
    // 30 rows of 80 columns with cells of 10 x 20 pixels make a terminal of 800 x 600.
    renderer.setTerminal(30, 80, {10, 20});
    state.counters["first_screen_bytes"] = static_cast<double>(renderer.frame(screen).size());
    double bytes = 0;
    int colour = 1;
    for (auto _ : state) {
        screen.drawBox(28, 380, 175, 21, colour);
        colour = 1 - colour;
        bytes += static_cast<double>(renderer.frame(screen).size());
    }
    state.counters["blink_bytes"] = bytes / static_cast<double>(state.iterations());
}

BENCHMARK(BM_CellFrameBlink);
BENCHMARK(BM_KittyFrameBlink);
BENCHMARK(BM_CellFrameStripPage);

}  // namespace
}  // namespace kitvu
