// The terminal key decoder: bytes in pieces of any size, at any pace; every key that comes out
// is one byte or NUL and a scan code, every mouse report names a cell, never more keys and
// reports than bytes, and nothing is held forever.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "platform/terminal/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    TerminalKeyDecoder decoder;
    double now = 100.0;
    std::size_t fed = 0;
    std::size_t keys = 0;
    // As the terminal display does: next() stops at a mouse report, which is taken before the
    // keys after it come.
    auto drain = [&] {
        for (;;) {
            if (const std::string key = decoder.next(now); !key.empty()) {
                fuzz::checkKey(key);
                ++keys;
                continue;
            }
            const std::optional<MouseReport> mouse = decoder.takeMouse();
            if (!mouse) {
                return;
            }
            fuzz::check(mouse->row >= 1 && mouse->column >= 1, "a mouse report names a cell");
            ++keys;
        }
    };
    // Each piece: a control byte (its length, and how long the terminal paused before it),
    // then the bytes.
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        const std::size_t length = std::min<std::size_t>(control & 0x1F, size - at);
        now += (control >> 5) * 0.03;  // 0 to 0.21 s: either side of the Esc timeout
        decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now);
        fed += length;
        at += length;
        drain();
    }
    now = decoder.holdDeadline() + 1.0;
    drain();
    fuzz::check(!decoder.holding(), "bytes held past their deadline");
    fuzz::check(keys <= fed, "never more keys and reports than bytes");
    return 0;
}
