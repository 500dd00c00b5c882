// The whole program on a pseudo-terminal, in each way the terminal presenter shows the screen
// and at one, two and three times the screen's pixels: processor time while the cursor box
// blinks and nobody types (goal: under 1 % of a core; at 3x under 0.1 %), and
// the bytes sent to the terminal for the first screen, for one blink toggle and for one page of
// the strip (Right; the main loop's box is erased and drawn again with it), and the time from a
// key to the first bytes of its frame (a page of the strip, a pick).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/run_command_line.h"
#include "harness/pty_session.h"

namespace {

using kitvu::test::secondsNow;

// The font file the build made, next to the program: the benchmark runs from build/bench/.
std::string builtFont() {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    const auto font = std::filesystem::path(self).parent_path().parent_path() / "kitvu.fnt";
    return std::filesystem::exists(font) ? font.string() : std::string{};
}

// The processor time the process has used so far: the scheduler's own count for each of its
// threads (/proc/PID/task/*/schedstat, in nanoseconds), finer than the clock ticks of
// /proc/PID/stat, which round a whole idle period of a well-behaved program to nothing.
double processorSeconds(pid_t pid) {
    double total = 0;
    std::error_code ignored;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long nanoseconds = 0;
        if (schedstat >> nanoseconds) {
            total += static_cast<double>(nanoseconds) / 1e9;
        }
    }
    return total;
}

// Reads the terminal for `seconds`; each burst of output (bytes less than 60 ms apart) is one
// frame. `firstByte`, when given, receives the seconds from the call to the first byte.
std::vector<std::size_t> readBursts(int master, double seconds, double* firstByte = nullptr) {
    std::vector<std::size_t> bursts;
    double lastByte = 0;
    const double began = secondsNow();
    const double until = began + seconds;
    char buffer[65536];
    while (secondsNow() < until) {
        pollfd watch{master, POLLIN, 0};
        if (::poll(&watch, 1, 20) <= 0) {
            continue;
        }
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        const double now = secondsNow();
        if (firstByte != nullptr && bursts.empty()) {
            *firstByte = now - began;
        }
        if (bursts.empty() || now - lastByte > 0.06) {
            bursts.push_back(0);
        }
        bursts.back() += static_cast<std::size_t>(got);
        lastByte = now;
    }
    return bursts;
}

void runSession(benchmark::State& state, const char* mode, unsigned short pixelWidth,
                unsigned short pixelHeight, unsigned short rows = 30, unsigned short columns = 80) {
    const double idleSeconds = 10.0;
    for (auto _ : state) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("kitvu-terminal-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        if (const std::string font = builtFont(); !font.empty()) {
            std::filesystem::copy_file(font, folder / "kitvu.fnt",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        winsize window{rows, columns, pixelWidth, pixelHeight};
        int master = -1;
        const pid_t child = ::forkpty(&master, nullptr, nullptr, &window);
        if (child == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("TMUX");
            ::setenv("LC_ALL", "C.UTF-8", 1);  // cell mode sends what a UTF-8 terminal takes
            std::filesystem::current_path(folder);
            std::string terminalOption = std::string("--terminal=") + mode;
            char program[] = "kitvu";
            char display[] = "--display=terminal";
            char* arguments[] = {program, display, terminalOption.data(), nullptr};
            ::_exit(kitvu::runCommandLine(3, arguments));
        }
        const std::vector<std::size_t> start = readBursts(master, 1.5);
        const double before = processorSeconds(child);
        const double began = secondsNow();
        const std::vector<std::size_t> idle = readBursts(master, idleSeconds);
        const double used = processorSeconds(child) - before;
        const double waited = secondsNow() - began;

        // From a key to its frame: the key is written right after a frame, so the next blink
        // toggle is still far off and the first bytes that come are the key's own frame.
        double pageLatency = 0;
        double pickLatency = 0;
        readBursts(master, 0.35);
        [[maybe_unused]] ssize_t typed = ::write(master, "\x1b[C", 3);
        const std::vector<std::size_t> page = readBursts(master, 0.2, &pageLatency);
        typed = ::write(master, "a", 1);
        readBursts(master, 0.2, &pickLatency);
        typed = ::write(master, "\x1b", 1);
        readBursts(master, 0.5);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(master);
        std::filesystem::remove_all(folder);

        std::vector<std::size_t> blinks = idle;
        std::sort(blinks.begin(), blinks.end());
        state.counters["cpu_percent"] = 100.0 * used / waited;
        state.counters["first_screen_bytes"] =
            start.empty() ? 0.0 : static_cast<double>(start.front());
        state.counters["blink_bytes"] =
            blinks.empty() ? 0.0 : static_cast<double>(blinks[blinks.size() / 2]);
        state.counters["blinks"] = static_cast<double>(idle.size());
        state.counters["strip_page_bytes"] = page.empty() ? 0.0 : static_cast<double>(page.front());
        state.counters["key_to_frame_page_ms"] = 1000.0 * pageLatency;
        state.counters["key_to_frame_pick_ms"] = 1000.0 * pickLatency;
    }
}

void BM_TerminalSessionCells(benchmark::State& state) {
    runSession(state, "cells", 0, 0);
}
void BM_TerminalSessionSixel(benchmark::State& state) {
    runSession(state, "sixel", 800, 600);
}
void BM_TerminalSessionKitty(benchmark::State& state) {
    runSession(state, "kitty", 800, 600);
}
// The graphics modes on terminals of two and three times the pixels (cells of 20 x 40 and
// 30 x 60), where the picture is scaled by 2 and 3.
void BM_TerminalSessionKitty2x(benchmark::State& state) {
    runSession(state, "kitty", 1600, 1200);
}
void BM_TerminalSessionKitty3x(benchmark::State& state) {
    runSession(state, "kitty", 2400, 1800);
}
void BM_TerminalSessionSixel2x(benchmark::State& state) {
    runSession(state, "sixel", 1600, 1200);
}
void BM_TerminalSessionSixel3x(benchmark::State& state) {
    runSession(state, "sixel", 2400, 1800);
}
// Cells centred in a larger terminal.
void BM_TerminalSessionCellsCentred(benchmark::State& state) {
    runSession(state, "cells", 0, 0, 40, 100);
}

BENCHMARK(BM_TerminalSessionCells)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionSixel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionKitty)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionKitty2x)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionKitty3x)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionSixel2x)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionSixel3x)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TerminalSessionCellsCentred)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
