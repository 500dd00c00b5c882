/*
 * Runs the whole program with Esc as its only key and expects exit code 0.
 */
#include <gtest/gtest.h>

#include "core/driver.h"
#include "support/fake_host.h"

namespace kitvu::test {
namespace {

TEST(Driver, EscAtOnceEndsWithExitCodeZero) {
    TemporaryFolder folder;
    FakeMachine machine;
    machine.keyboard.type("\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
}

}  // namespace
}  // namespace kitvu::test
