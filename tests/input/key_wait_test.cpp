// The key wait: the box blinks every 0.3 s, drawn at once, and the first key ends the wait.
#include "input/key_wait.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/fake_host.h"

namespace kitvu::test {
namespace {

constexpr std::int16_t boxX = 28, boxY = 380, boxDx = 175, boxDy = 21;

// Watches the box's corner pixel at every key poll, noting each change with the clock time.
class WatchingKeyboard final : public Keyboard {
  public:
    WatchingKeyboard(FakeKeyboard& keys, FakeClock& clock) : keys_(keys), clock_(clock) {}
    void watch(const DisplaySurface& surface) { surface_ = &surface; }
    std::string pollKey() override {
        const int now = surface_->pixel(boxX, boxY);
        if (changes.empty() || changes.back().second != now) {
            changes.emplace_back(clock_.now, now);
        }
        return keys_.pollKey();
    }
    void waitForInput(double seconds) override { keys_.waitForInput(seconds); }
    bool inputEnded() const override { return keys_.inputEnded(); }

    std::vector<std::pair<double, int>> changes;  // (time, box pixel)

  private:
    FakeKeyboard& keys_;
    FakeClock& clock_;
    const DisplaySurface* surface_ = nullptr;
};

struct WaitMachine {
    FakeMachine fake;
    WatchingKeyboard keyboard{fake.keyboard, fake.clock};
    Host host{keyboard, fake.clock, fake.bell, fake.console, fake.presenter, fake.files};
    Program program{host};
    WaitMachine() {
        program.screen.setScreenMode();
        keyboard.watch(program.screen);
    }
    std::string wait() { return KeyWait(program, boxX, boxY, boxDx, boxDy); }
};

TEST(KeyWait, WithoutAKeyTheBoxBlinksEveryThreeTenthsOfASecond) {
    WaitMachine m;
    const double start = m.fake.clock.now;
    m.fake.keyboard.type("x", start + 1.0);
    EXPECT_EQ(m.wait(), "x");
    const auto& changes = m.keyboard.changes;
    // The first poll sees the box already drawn; then it goes off, on, off a little more
    // than 0.3 s apart each.
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ(changes[0].second, 1);
    EXPECT_DOUBLE_EQ(changes[0].first, start);
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].second, static_cast<int>(1 - i % 2));
        const double gap = changes[i].first - changes[i - 1].first;
        EXPECT_GT(gap, 0.29);
        EXPECT_LT(gap, 0.33);
    }
}

TEST(KeyWait, AKeyAlreadyWaitingIsReturnedAfterTheBoxIsDrawnOnce) {
    WaitMachine m;
    m.fake.keyboard.type("a");
    EXPECT_EQ(m.wait(), "a");
    EXPECT_EQ(m.program.screen.pixel(boxX, boxY), 1);
    EXPECT_EQ(m.program.screen.pixel(boxX + boxDx, boxY + boxDy), 1);
    EXPECT_EQ(m.fake.keyboard.waited, 0.0);
}

TEST(KeyWait, KeysComeBackWholeAndTheirCodeIsTheFirstCharacter) {
    WaitMachine m;
    const std::string left("\0K", 2);
    m.fake.keyboard.type(left);
    m.fake.keyboard.type("\r");
    const std::string first = m.wait();
    EXPECT_EQ(first, left);
    EXPECT_EQ(keyCode(first), 0);
    EXPECT_EQ(keyCode(m.wait()), 13);
}

TEST(KeyWait, EveryCallDrawsTheBoxAgainAtOnce) {
    WaitMachine m;
    m.fake.keyboard.type("a");
    m.wait();
    m.program.screen.drawBox(boxX, boxY, boxDx, boxDy, 0);  // as the modes erase it
    m.fake.keyboard.type("b");
    EXPECT_EQ(m.wait(), "b");
    EXPECT_EQ(m.program.screen.pixel(boxX, boxY), 1);
}

TEST(KeyWait, JustAfterMidnightNoBoxShowsUntilTheClockPassesThreeTenths) {
    WaitMachine m;
    m.fake.clock.now = 0.1;
    m.fake.keyboard.type("x", 1.0);
    EXPECT_EQ(m.wait(), "x");
    const auto& changes = m.keyboard.changes;
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0].second, 0);
    EXPECT_EQ(changes[1].second, 1);
    EXPECT_GT(changes[1].first, 0.3);
    EXPECT_LT(changes[1].first, 0.33);
}

TEST(KeyWait, AtMidnightTheBoxTogglesAtOnceAndGoesOnBlinking) {
    WaitMachine m;
    m.fake.clock.now = 86399.5;
    m.fake.keyboard.type("x", 86401.0);
    EXPECT_EQ(m.wait(), "x");
    // Toggles at 23:59:59.50 and .81, then at once when the clock falls to 0, then every 0.3 s.
    std::vector<double> times;
    for (const auto& change : m.keyboard.changes) {
        times.push_back(change.first);
    }
    ASSERT_GE(times.size(), 5u);
    EXPECT_GE(times[2], 86400.0);
    EXPECT_LT(times[2], 86400.02);
    EXPECT_GT(times[3] - times[2], 0.29);
    EXPECT_LT(times[3] - times[2], 0.33);
}

TEST(KeyWait, RedirectedInputThatRunsOutEndsTheProgram) {
    WaitMachine m;
    EXPECT_THROW(m.wait(), ProgramEnd);
}

}  // namespace
}  // namespace kitvu::test
