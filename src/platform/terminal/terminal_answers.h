// Asking the terminal: the questions go out, and the answers are read into a probe parser until
// its fence is in or the time is up. Shared by the terminal presenter's start and by `kitvu
// render`'s question for the background colour.
#pragma once

#include <optional>
#include <string_view>

#include "platform/terminal/terminal_probe.h"

namespace kitvu {

// Writes `questions` to the terminal on `fd` (in raw mode: no echo, no line editing) and reads
// what comes back into `parser` for at most `seconds`. False when the terminal went away.
bool askTerminal(int fd, std::string_view questions, double seconds, TerminalProbeParser& parser);

// How long `kitvu render` waits for the terminal to say its background. Every terminal answers
// the fence within a round trip, far less than this on a machine of its own and over ssh;
// one that does not answer at all costs this once, before the art.
inline constexpr double terminalBackgroundTimeout = 0.2;

// The background colour of the controlling terminal, where standard output is that terminal
// (`outputFd` the same device) and it answers in `seconds`; none otherwise. The terminal is
// held in raw mode meanwhile and put back as it was on every way the process ends.
std::optional<TerminalColor> askTerminalBackground(int outputFd,
                                                   double seconds = terminalBackgroundTimeout);

}  // namespace kitvu
