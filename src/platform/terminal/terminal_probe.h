// The start-up questions to the terminal and what its answers mean: which way of showing the
// surface it supports (kitty graphics, sixel, or only text cells) and how large its cells and
// its window are in pixels. The parser keeps apart the keys typed while the answers come in,
// so that no key is lost; every answer, one it does not know, a broken one or one that never
// ends included, is the probe's and never a key, and only a bounded part of it is held. The
// choice of the mode is a pure function of the facts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_mode.h"

namespace kitvu {

// The questions, fenced by a request for the primary device attributes that every terminal
// answers, and answers last: once that answer is in, so is every other.
std::string terminalProbeQuery();

// Waiting longer than this for the fence means the terminal does not answer at all. Every
// terminal answers the fence within one round trip, and ssh links stay well under half a
// second; an answer that comes later costs only the graphics (cells are chosen), never a key:
// the key decoder knows late answers and drops them.
inline constexpr double terminalProbeTimeout = 0.5;

// A colour as a terminal gives it, eight bits a channel.
struct TerminalColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

// The question for the terminal's background colour (OSC 11), fenced as the probe's are.
std::string terminalBackgroundQuery();

// A colour as X11 names it and terminals answer OSC 10 and 11 with it: rgb:R/G/B (and rgba:
// R/G/B/A) of one to four hexadecimal digits a channel, or #RGB of 1 to 4 digits a channel;
// none for anything else.
std::optional<TerminalColor> parseTerminalColor(std::string_view text);

struct TerminalFacts {
    bool answeredFence = false;  // the device attributes came back
    bool sixel = false;          // ... and list sixel graphics
    bool kittyGraphics = false;  // the graphics query came back OK
    int cellWidth = 0;           // pixels, 0 when not told
    int cellHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int sixelWidth = 0;  // largest sixel image, 0 when not told
    int sixelHeight = 0;
    std::optional<TerminalColor> background;  // the answer to OSC 11, when one came and made sense
};

class TerminalProbeParser {
  public:
    void feed(std::string_view bytes);
    bool complete() const { return facts_.answeredFence; }
    // The probe is over: bytes held because they might have started an answer are dropped.
    void finish();
    const TerminalFacts& facts() const { return facts_; }
    // The bytes that were keys, in the order they came; taking them empties the store.
    std::string takeTyped();

  private:
    enum class Skipping { nothing, sequence, string };
    // How many of `bytes` belong to the answer being skipped; ends the skipping when the
    // answer's end is among them.
    std::size_t skipLength(std::string_view bytes);

    Skipping skipping_ = Skipping::nothing;
    std::string pending_;
    std::string typed_;
    TerminalFacts facts_;
};

// The terminal's size as the kernel tells it (pixel sizes 0 when it does not know them).
struct TerminalGeometry {
    int rows = 0;
    int columns = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

struct CellSize {
    int width = 0;
    int height = 0;
};

// The pixel size of one terminal cell, from the kernel, else from the answers; {0, 0} when
// neither tells. Sizes no terminal has (cells over 1,024 pixels, windows over 65,536) count as
// not told.
CellSize terminalCellSize(const TerminalFacts& facts, const TerminalGeometry& geometry);

// `requested` wins unless it is automatic. Inside a multiplexer only text passes through
// reliably; elsewhere kitty graphics where answered (unless the grid has room for the screen's
// cells but, at a known cell size, not for its pixels), sixel where the device attributes list it
// and the window (and the largest sixel image, where told) has room for 640 x 480 pixels above
// its last row at a known cell size, else cells.
TerminalMode chooseTerminalMode(TerminalMode requested, bool insideMultiplexer,
                                const TerminalFacts& facts, const TerminalGeometry& geometry);

}  // namespace kitvu
