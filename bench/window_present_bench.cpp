// The window's share of the time from a key to its frame: presenting the surface after a page
// of the strip (one band of text rows changed) and after a whole new screen. Needs a display
// (run under xvfb-run); skipped without one.
#include <benchmark/benchmark.h>

#include "display/display_surface.h"
#include "platform/window/window_display.h"

namespace {

// A strip-like band of glyph-sized images at y = 416, different on every call.
void changeStrip(kitvu::DisplaySurface& surface, int round) {
    surface.fillBox(1, 415, 630, 17, 0);
    std::uint8_t rows[32];
    for (int i = 0; i < 32; ++i) {
        rows[i] = static_cast<std::uint8_t>(round * 31 + i * 7);
    }
    for (int place = 0; place < 39; ++place) {
        surface.putImage(16 * place + 2, 416, 16, 16, rows);
    }
}

// Starts a window showing a blank surface and times its presents of what `change` does to the
// surface before each one; skipped where no window can start.
template <typename Change>
void timePresents(benchmark::State& state, Change change) {
    kitvu::WindowDisplay window;
    if (!kitvu::WindowDisplay::reachable() || !window.start()) {
        state.SkipWithError("no window can start here");
        return;
    }
    kitvu::DisplaySurface surface;
    surface.setScreenMode();
    window.present(surface);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(surface, ++round);
        state.ResumeTiming();
        window.present(surface);
    }
    window.restore();
}

void BM_WindowPresentStripPage(benchmark::State& state) {
    timePresents(state, changeStrip);
}

void BM_WindowPresentWholeScreen(benchmark::State& state) {
    timePresents(state, [](kitvu::DisplaySurface& surface, int round) {
        surface.fillBox(0, 0, 639, 479, round % 2);
    });
}

BENCHMARK(BM_WindowPresentStripPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPresentWholeScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
