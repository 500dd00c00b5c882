// What one redraw of the glyph strip costs: system calls through a counting SystemFiles, and
// time. The strip reads every glyph again from the font file, by design, so the calls are the
// figure to watch: one read per glyph row, none for the seeks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "core/file_access.h"
#include "platform/headless/console_bell.h"
#include "platform/headless/none_presenter.h"
#include "platform/headless/script_keyboard.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_system_files.h"
#include "platform/posix/real_clock.h"
#include "screen/glyph_strip.h"

namespace kitvu {
namespace {

class CountingFiles final : public SystemFiles {
  public:
    explicit CountingFiles(SystemFiles& real) : real_(real) {}

    long long reads = 0;
    long long others = 0;
    void reset() { reads = others = 0; }

    int open(const std::string& path, OpenAccess access) override {
        ++others;
        return real_.open(path, access);
    }
    int create(const std::string& path) override {
        ++others;
        return real_.create(path);
    }
    long long readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) override {
        ++reads;
        return real_.readAt(handle, buffer, count, offset);
    }
    long long writeAt(int handle, const void* buffer, std::size_t count,
                      std::int64_t offset) override {
        ++others;
        return real_.writeAt(handle, buffer, count, offset);
    }
    int unlink(const std::string& path) override {
        ++others;
        return real_.unlink(path);
    }
    int status(const std::string& path, FileStatus& out) override {
        ++others;
        return real_.status(path, out);
    }
    int close(int handle) override {
        ++others;
        return real_.close(handle);
    }
    std::string currentDirectory() override {
        ++others;
        return real_.currentDirectory();
    }

  private:
    SystemFiles& real_;
};

// The program's own headless host, with the file calls counted. The redraw uses no key, clock,
// bell or console.
struct CountingMachine {
    RealClock clock;
    ScriptKeyboard keyboard{{}};
    PosixConsole console;
    ConsoleBell bell{console};
    NonePresenter presenter;
    PosixSystemFiles realFiles;
    CountingFiles files{realFiles};
    Host host{keyboard, clock, bell, console, presenter, files};
    Program program{host};
};

// Two bytes of glyph row r of glyph n in a face: a pattern that differs from glyph to glyph,
// so that every read brings something new.
std::pair<char, char> patternRow(int n, int r, int face) {
    return {static_cast<char>((n + r + 97 * face) & 0xFF),
            static_cast<char>((n * 7 + r * 3 + face) & 0xFF)};
}

// A scratch folder holding a font file of pattern glyphs, current for the object's life.
class FontFolder {
  public:
    FontFolder() : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kitvu-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        std::filesystem::current_path(path_);
        std::ofstream font("kitvu.fnt", std::ios::binary);
        for (int face = 0; face < 2; ++face) {
            for (int n = 1; n <= 4418; ++n) {
                for (int r = 1; r <= 16; ++r) {
                    const auto [first, second] = patternRow(n, r, face);
                    font.put(first).put(second);
                }
            }
        }
        font.put('\0');
    }
    ~FontFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

void stripRedraw(benchmark::State& state, std::int32_t faceOffset) {
    FontFolder folder;
    CountingMachine machine;
    Program& p = machine.program;
    p.state.glyphSize = 16;
    p.state.glyphImage[1] = 16;
    p.state.glyphImage[2] = 16;
    p.state.faceOffset = faceOffset;
    p.screen.setScreenMode();
    openBinary(p, "kitvu.fnt", fontFileNumber);
    machine.files.reset();
    for (auto _ : state) {
        p.state.stripCursor = 200;
        redrawStrip(p);
        benchmark::DoNotOptimize(p.screen.pixels().data());
    }
    const auto redraws = static_cast<double>(state.iterations());
    state.counters["reads_per_redraw"] = static_cast<double>(machine.files.reads) / redraws;
    state.counters["other_calls_per_redraw"] = static_cast<double>(machine.files.others) / redraws;
    closeAllFiles(p);
}

void BM_StripRedrawFirstFace(benchmark::State& state) {
    stripRedraw(state, 0);
}
void BM_StripRedrawSecondFace(benchmark::State& state) {
    stripRedraw(state, faceSize);
}

BENCHMARK(BM_StripRedrawFirstFace);
BENCHMARK(BM_StripRedrawSecondFace);

}  // namespace
}  // namespace kitvu
