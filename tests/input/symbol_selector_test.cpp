/*
 * Types keys into whole program runs to pin down how the symbol selector steps through the codes,
 * which slots take the new symbol and where the next visit starts. The program's state, its screen
 * and the beeps are read after the run has ended. A key string therefore needs one key to leave
 * the selector and a last Esc to end the main loop.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

using Symbols = std::array<std::int16_t, 6>;

TEST(SymbolSelector, StepsOverNineAndTwelveAndStopsAtOneAndAt127) {
    struct Case {
        const char* name;
        std::string steps;
        std::int16_t symbol;
        int shown;  // what the cell at row 25, column 52 shows: control codes draw nothing
        int beeps;
    };
    // The steps start from 43. With 12 and 9 skipped, 33 steps down land on 8 and the 34th on 7,
    // which beeps. The 40th reaches 1, so the last five of 45 change nothing. Upwards, 84 steps
    // reach 127 and the last six of 90 are idle.
    const Case cases[] = {
        {"up from +", up, 44, ',', 0},
        {"down from +", down, 42, '*', 0},
        {"down to 13", times(30, down), 13, 14, 0},
        {"down from 13 over 12", times(31, down), 11, 14, 0},
        {"down to 10", times(32, down), 10, 14, 0},
        {"down from 10 over 9", times(33, down), 8, 8, 0},
        {"up from 8 over 9", times(33, down) + up, 10, 8, 0},
        {"up from 11 over 12", times(31, down) + up, 13, 14, 0},
        {"down to 7 rings once", times(34, down), 7, 8, 1},
        {"down stays at 1", times(45, down), 1, 1, 1},
        {"up stays at 127", times(90, up), 127, 127, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, toSymbols + c.steps + esc + esc);
        const ProgramState& s = machine.program.state;
        // Slot n is at index n; index 0 stands before the first slot and keeps 43.
        EXPECT_EQ(s.slotSymbol, (Symbols{43, c.symbol, c.symbol, c.symbol, c.symbol, c.symbol}));
        // The cell keeps the last code that drew something: at 13, 11 and 10 it still shows the 14
        // passed on the way down.
        EXPECT_EQ(machine.program.screen.cellCode(25, 52), c.shown);
        EXPECT_EQ(machine.bell.beeps, c.beeps);
    }
}

TEST(SymbolSelector, TheNewSymbolGoesToTheEmptySlotsOrToSlotFiveAlone) {
    struct Case {
        const char* name;
        std::string keys;
        Symbols symbols;
    };
    const Case cases[] = {
        {"no slot filled", toSymbols + up, {43, 44, 44, 44, 44, 44}},
        {"two slots filled", "ab" + toSymbols + up, {43, 43, 43, 44, 44, 44}},
        {"five slots filled", "abcde" + toSymbols + down, {43, 43, 43, 43, 43, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, c.keys + esc + esc);
        EXPECT_EQ(machine.program.state.slotSymbol, c.symbols);
    }
}

TEST(SymbolSelector, EachVisitStartsFromTheLastFilledSlotsSymbol) {
    struct Case {
        const char* name;
        std::string keys;
        Symbols symbols;
    };
    // In the second case slot 1 was filled with * (42), so one step up gives 43 to slots 2 to 5,
    // while slot 1 keeps its 42.
    const Case cases[] = {
        // "#" chosen with no slot filled is forgotten: the next visit starts from 43 again.
        {"no slot filled",
         toSymbols + times(8, down) + esc + toSymbols + up,
         {43, 44, 44, 44, 44, 44}},
        {"one slot with *",
         toSymbols + down + esc + "a" + toSymbols + up,
         {43, 42, 43, 43, 43, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, c.keys + esc + esc);
        EXPECT_EQ(machine.program.state.slotSymbol, c.symbols);
    }
}

TEST(SymbolSelector, AnyOtherKeyLeadsBackToTheMainLoopWithTheBoxErased) {
    const std::string keys[] = {esc, "x", "\r", scanKey(75)};
    for (const std::string& key : keys) {
        SCOPED_TRACE("code " + std::to_string(static_cast<unsigned char>(key.back())));
        TemporaryFolder folder;
        FakeMachine machine;
        // The key that closes the box is used up by it. In the main loop "x" would be a pick of
        // its own, yet only "b" may fill a slot.
        runKeys(machine, toSymbols + key + "b" + esc);
        EXPECT_EQ(machine.program.state.slotCount, 1);
        EXPECT_EQ(machine.program.state.selectedGlyph, 201);
        EXPECT_EQ(machine.program.screen.pixel(300, 390), 0);
        EXPECT_EQ(machine.bell.beeps, 0);
    }
}

}  // namespace
}  // namespace kitvu::test
