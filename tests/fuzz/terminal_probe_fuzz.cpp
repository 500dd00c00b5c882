// The probe's answers and the terminal's geometry: whatever the terminal says, every byte that
// is no answer comes back as typed, never more than came in, and the cell size stays one that
// a terminal can have.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "platform/terminal/terminal_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    if (size < 8) {
        return 0;
    }
    // The kernel's window size: four 16-bit numbers, as a winsize holds them.
    auto word = [&](std::size_t at) { return data[at] | data[at + 1] << 8; };
    const TerminalGeometry geometry{word(0), word(2), word(4), word(6)};
    TerminalProbeParser parser;
    std::string typed;
    std::size_t fed = 0;
    std::size_t at = 8;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(1 + data[at] % 16, size - at);
        const std::string_view piece(reinterpret_cast<const char*>(data + at), length);
        parser.feed(piece);
        fed += piece.size();
        at += length;
        typed += parser.takeTyped();
    }
    parser.finish();
    typed += parser.takeTyped();
    fuzz::check(typed.size() <= fed, "never more typed bytes than came in");
    const CellSize cell = terminalCellSize(parser.facts(), geometry);
    fuzz::check(cell.width >= 0 && cell.width <= 1024 && cell.height >= 0 && cell.height <= 1024,
                "a cell size a terminal can have");
    for (const bool multiplexer : {false, true}) {
        chooseTerminalMode(TerminalMode::automatic, multiplexer, parser.facts(), geometry);
    }
    return 0;
}
