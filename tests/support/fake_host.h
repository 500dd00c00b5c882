// A fake machine for whole-program tests: a clock moved by hand, scripted keys, a bell that
// counts, a console that records, a presenter that remembers, real files in a temporary folder.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/program.h"
#include "platform/posix/posix_system_files.h"

namespace kitvu::test {

class FakeClock final : public Clock {
  public:
    double now = 36000.0;  // 10:00 in the morning; past 86,400 it is the next day
    float clockSeconds() override {
        const double hundredths = std::floor(std::fmod(now, 86400.0) * 100.0 + 1e-6);
        return static_cast<float>(hundredths / 100.0);
    }
    // A pause lets its time pass on this clock at once.
    double paused = 0.0;
    void pause(double seconds) override {
        paused += seconds;
        now += seconds;
    }
};

// Keys become available at given clock times; waiting moves the clock forward.
class FakeKeyboard final : public Keyboard {
  public:
    explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}

    void type(const std::string& key, double at = 0.0) { keys_.push_back({key, at}); }
    // Each character of `keys` is one key, except that "\0" + code makes a two-character key.
    void typeAll(const std::string& keys);
    bool endWhenEmpty = true;
    int polls = 0;
    double waited = 0.0;

    std::string pollKey() override {
        ++polls;
        if (keys_.empty() || keys_.front().second > clock_.now) {
            return "";
        }
        std::string key = keys_.front().first;
        keys_.pop_front();
        return key;
    }
    void waitForInput(double seconds) override {
        if (seconds < 0) {
            seconds = 0;
        }
        double until = clock_.now + seconds;
        if (!keys_.empty() && keys_.front().second < until) {
            until = std::max(clock_.now, keys_.front().second);
        }
        waited += until - clock_.now;
        clock_.now = until;
    }
    bool inputEnded() const override { return endWhenEmpty && keys_.empty(); }
    std::size_t pending() const { return keys_.size(); }

  private:
    FakeClock& clock_;
    std::deque<std::pair<std::string, double>> keys_;
};

class FakeBell final : public Bell {
  public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class FakeConsole final : public Console {
  public:
    std::string out;
    std::string err;
    bool stdinRedirected = false;
    bool stdoutRedirected = false;
    void writeStandardOutput(std::string_view bytes) override { out += bytes; }
    void writeStandardError(std::string_view bytes) override { err += bytes; }
    bool inputRedirected() const override { return stdinRedirected; }
    bool outputRedirected() const override { return stdoutRedirected; }
};

class FakePresenter final : public Presenter {
  public:
    bool canStart = true;
    bool console = false;
    bool started = false;
    int starts = 0;
    int presents = 0;
    int restores = 0;
    bool start() override {
        ++starts;
        started = canStart;
        return canStart;
    }
    void present(const DisplaySurface&) override { ++presents; }
    void restore() override {
        ++restores;
        started = false;
    }
    bool isConsole() const override { return console; }
};

// A whole fake machine with a Program on it. Files are real, relative to the current folder:
// pair it with a TemporaryFolder.
struct FakeMachine {
    FakeClock clock;
    FakeKeyboard keyboard{clock};
    FakeBell bell;
    FakeConsole console;
    FakePresenter presenter;
    PosixSystemFiles files;
    Host host{keyboard, clock, bell, console, presenter, files};
    Program program{host};
};

// Makes a fresh folder and makes it the current directory for the life of the object.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// The number of the error that `action` raises, or 0 when it raises none.
int errorOf(const std::function<void()>& action);

// Saves `length` bytes of art ('+') as `name` through the save's own steps, as file 2: the
// replacement opened, written byte by byte and committed. The error raised, or 0.
int saveArt(Program& p, const std::string& name, int length);

// The file numbers that are open, in order.
std::vector<std::int16_t> openNumbers(const Program& p);

// Whole-file helpers for test fixtures.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// The two bytes of row r (1..16) of glyph n (1..4,418) of face 0 or 1 in a pattern font: known,
// different from glyph to glyph, row to row and face to face.
inline std::pair<std::uint8_t, std::uint8_t> patternRow(int n, int r, int face) {
    return {static_cast<std::uint8_t>((n + r + 97 * face) & 0xFF),
            static_cast<std::uint8_t>((n * 7 + r * 3 + face) & 0xFF)};
}

// A font file of the program's layout made of pattern glyphs, followed by `title` and, unless
// told otherwise, its 0x00.
std::string makeFontFile(const std::string& title, bool withTerminator = true);

}  // namespace kitvu::test
