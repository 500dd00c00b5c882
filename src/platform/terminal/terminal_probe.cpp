#include "platform/terminal/terminal_probe.h"

#include <cstdint>
#include <vector>

#include "display/display_surface.h"
#include "platform/terminal/terminal_parameters.h"

namespace kitvu {

namespace {

constexpr char esc = '\x1b';
constexpr int kittyQueryId = 31;
// Far longer than any answer to the questions (the longest, the device attributes, holds a few
// dozen bytes): an unfinished answer beyond it is dropped.
constexpr std::size_t longestAnswer = 1024;

enum class Kind { incomplete, answer, typed };

struct Token {
    Kind kind = Kind::incomplete;
    std::size_t length = 0;
};

// An answer to a control sequence with private parameters: device attributes or graphics
// attributes. Anything else in this form is no key either, so it counts as an answer.
void readPrivateAnswer(std::string_view parameters, char final, TerminalFacts& facts) {
    const std::vector<int> numbers = parameterNumbers(parameters.substr(1));
    if (final == 'c') {
        facts.answeredFence = true;
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            facts.sixel |= numbers[i] == 4;
        }
    } else if (final == 'S' && numbers.size() >= 4 && numbers[0] == 2 && numbers[1] == 0) {
        facts.sixelWidth = numbers[2];
        facts.sixelHeight = numbers[3];
    }
}

Token csiToken(std::string_view bytes, TerminalFacts& facts) {
    const ControlSequence sequence = scanControlSequence(bytes, 2);
    if (sequence.status == ControlSequence::incomplete) {
        return {Kind::incomplete, 0};
    }
    if (sequence.status == ControlSequence::broken) {
        // Cut off by a byte no sequence holds (the next answer's Esc): a piece of an answer,
        // dropped; the odd byte is read anew.
        return {Kind::answer, sequence.end};
    }
    const std::size_t at = sequence.end;
    const char final = sequence.final;
    const std::string_view parameters = sequence.parameters;
    if (!parameters.empty() && parameters[0] == '?') {
        readPrivateAnswer(parameters, final, facts);
        return {Kind::answer, at + 1};
    }
    if (sequence.hasIntermediates) {
        return {Kind::answer, at + 1};  // signs and other bytes no answer of ours holds
    }
    if (final == 't') {
        const std::vector<int> numbers = parameterNumbers(parameters);
        if (numbers.size() == 3 && numbers[0] == 6) {
            facts.cellHeight = numbers[1];
            facts.cellWidth = numbers[2];
        } else if (numbers.size() == 3 && numbers[0] == 4) {
            facts.windowHeight = numbers[1];
            facts.windowWidth = numbers[2];
        }
        return {Kind::answer, at + 1};
    }
    return {Kind::typed, at + 1};  // a key: arrows, function keys, ...
}

// Where a control string (ESC _, ESC P, ESC ], ESC ^, ESC X ... up to ESC \ or BEL) that starts
// at 0 ends: the length of its content from 2 and of the whole; 0 and 0 while it is incomplete.
struct StringEnd {
    std::size_t content = 0;
    std::size_t whole = 0;
};
StringEnd controlStringEnd(std::string_view bytes) {
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        if (bytes[at] == '\a') {
            return {at - 2, at + 1};
        }
        if (bytes[at] == esc) {
            if (at + 1 >= bytes.size()) {
                return {};
            }
            return {at - 2, bytes[at + 1] == '\\' ? at + 2 : at};
        }
    }
    return {};
}

// Any control string is an answer (no key sends one); ESC _ G keys ; message ESC \ is the
// graphics answer, "OK" for our query's id; ESC ] 11 ; colour the background's.
Token stringToken(std::string_view bytes, TerminalFacts& facts) {
    const StringEnd end = controlStringEnd(bytes);
    if (end.whole == 0) {
        return {Kind::incomplete, 0};
    }
    const std::string_view content = bytes.substr(2, end.content);
    if (bytes[1] == ']' && content.substr(0, 3) == "11;") {
        facts.background = parseTerminalColor(content.substr(3));
    }
    if (bytes[1] == '_' && !content.empty() && content[0] == 'G') {
        const std::size_t semicolon = content.find(';');
        const std::string_view keys = content.substr(1, semicolon - 1);
        const std::string_view message = semicolon == std::string_view::npos
                                             ? std::string_view{}
                                             : content.substr(semicolon + 1);
        const std::string idKey = "i=" + std::to_string(kittyQueryId);
        bool ours = false;
        for (std::size_t from = 0; from <= keys.size();) {
            std::size_t comma = keys.find(',', from);
            if (comma == std::string_view::npos) {
                comma = keys.size();
            }
            ours |= keys.substr(from, comma - from) == idKey;
            from = comma + 1;
        }
        if (ours && message.substr(0, 2) == "OK") {
            facts.kittyGraphics = true;
        }
    }
    return {Kind::answer, end.whole};
}

Token firstToken(std::string_view bytes, TerminalFacts& facts) {
    if (bytes[0] != esc) {
        return {Kind::typed, 1};
    }
    if (bytes.size() < 2) {
        return {Kind::incomplete, 0};
    }
    switch (bytes[1]) {
        case '[':
            return csiToken(bytes, facts);
        case '_':
        case 'P':
        case ']':
        case '^':
        case 'X':
            return stringToken(bytes, facts);
        default:
            return {Kind::typed, 1};  // Esc or Alt+key; the key decoder pairs them up again
    }
}

}  // namespace

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of 1 to 4 hexadecimal digits.
std::optional<std::uint32_t> hexValue(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// rgb: channels are scaled (f, ff, fff and ffff are all 255); # channels are the leading
// digits of 16 bits (#f00 is f0 of red), as X11 reads them.
std::optional<std::uint8_t> channel(std::string_view digits, bool scaled) {
    const std::optional<std::uint32_t> value = hexValue(digits);
    if (!value) {
        return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(4 * digits.size());
    if (!scaled) {
        return static_cast<std::uint8_t>((*value << (16 - bits)) >> 8);
    }
    const std::uint32_t most = (1u << bits) - 1;
    return static_cast<std::uint8_t>((*value * 255 + most / 2) / most);
}

}  // namespace

std::optional<TerminalColor> parseTerminalColor(std::string_view text) {
    std::vector<std::string_view> parts;
    bool scaled = true;
    if (text.substr(0, 1) == "#") {
        text.remove_prefix(1);
        if (text.empty() || text.size() % 3 != 0 || text.size() > 12) {
            return std::nullopt;
        }
        const std::size_t width = text.size() / 3;
        for (std::size_t i = 0; i < 3; ++i) {
            parts.push_back(text.substr(i * width, width));
        }
        scaled = false;
    } else {
        std::size_t wanted = 3;
        if (text.substr(0, 4) == "rgb:") {
            text.remove_prefix(4);
        } else if (text.substr(0, 5) == "rgba:") {
            text.remove_prefix(5);
            wanted = 4;  // the alpha is checked and left
        } else {
            return std::nullopt;
        }
        for (std::size_t slash = 0; slash != std::string_view::npos && parts.size() <= wanted;) {
            slash = text.find('/');
            parts.push_back(text.substr(0, slash));
            text.remove_prefix(slash == std::string_view::npos ? text.size() : slash + 1);
        }
        if (parts.size() != wanted) {
            return std::nullopt;
        }
    }
    std::uint8_t channels[4] = {};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::optional<std::uint8_t> value = channel(parts[i], scaled);
        if (!value) {
            return std::nullopt;
        }
        channels[i] = *value;
    }
    return TerminalColor{channels[0], channels[1], channels[2]};
}

std::string terminalBackgroundQuery() {
    return "\x1b]11;?\x1b\\\x1b[c";
}

std::string terminalProbeQuery() {
    std::string query;
    query += "\x1b_Gi=" + std::to_string(kittyQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    query += "\x1b[?2;1;0S";  // largest sixel image
    query += "\x1b[16t";      // cell size in pixels
    query += "\x1b[14t";      // window size in pixels
    query += "\x1b[c";        // the fence
    return query;
}

void TerminalProbeParser::feed(std::string_view bytes) {
    if (facts_.answeredFence) {
        typed_.append(bytes);
        return;
    }
    pending_.append(bytes);
    // Read through a view and cut what was read once at the end: a long piece costs its length.
    std::string_view rest(pending_);
    while (!rest.empty() && !facts_.answeredFence) {
        if (skipping_ != Skipping::nothing) {
            // The rest of an answer too long to hold: dropped up to its end.
            rest.remove_prefix(skipLength(rest));
            if (skipping_ != Skipping::nothing) {
                break;
            }
            continue;
        }
        const Token token = firstToken(rest, facts_);
        if (token.kind == Kind::incomplete) {
            if (rest.size() > longestAnswer) {
                // No answer is this long: it is dropped as it comes, never held whole.
                skipping_ = rest[1] == '[' ? Skipping::sequence : Skipping::string;
                rest.remove_prefix(2);
                continue;
            }
            break;
        }
        if (token.kind == Kind::typed) {
            typed_.append(rest.substr(0, token.length));
        }
        rest.remove_prefix(token.length);
    }
    if (facts_.answeredFence) {
        // What follows the fence is the keyboard's.
        typed_.append(rest);
        rest = {};
    }
    pending_.erase(0, pending_.size() - rest.size());
}

std::size_t TerminalProbeParser::skipLength(std::string_view bytes) {
    std::size_t at = 0;
    if (skipping_ == Skipping::sequence) {
        while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x3f) {
            ++at;
        }
        if (at < bytes.size()) {
            skipping_ = Skipping::nothing;
            if (bytes[at] >= 0x40 && bytes[at] <= 0x7e) {
                ++at;  // the final byte
            }
        }
        return at;
    }
    for (; at < bytes.size(); ++at) {
        if (bytes[at] == '\a') {
            skipping_ = Skipping::nothing;
            return at + 1;
        }
        if (bytes[at] == esc) {
            if (at + 1 >= bytes.size()) {
                return at;  // the terminator may be ESC \: wait for its second byte
            }
            skipping_ = Skipping::nothing;
            return bytes[at + 1] == '\\' ? at + 2 : at;
        }
    }
    return at;
}

void TerminalProbeParser::finish() {
    // An answer still open when the probe gives up is the probe's too.
    pending_.clear();
    skipping_ = Skipping::nothing;
}

std::string TerminalProbeParser::takeTyped() {
    std::string typed;
    typed.swap(typed_);
    return typed;
}

namespace {

// No terminal draws cells this large or windows this wide; a report beyond them is garbage and
// counts as not told, so that nothing is computed from it.
constexpr int largestCell = 1024;
constexpr std::int64_t largestWindow = 1 << 16;

bool plausibleCell(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= largestCell && height <= largestCell;
}

bool plausibleWindow(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= largestWindow && height <= largestWindow;
}

}  // namespace

CellSize terminalCellSize(const TerminalFacts& facts, const TerminalGeometry& geometry) {
    const bool knowsGrid = geometry.rows > 0 && geometry.columns > 0;
    if (knowsGrid && plausibleWindow(geometry.pixelWidth, geometry.pixelHeight)) {
        const int width = geometry.pixelWidth / geometry.columns;
        const int height = geometry.pixelHeight / geometry.rows;
        if (plausibleCell(width, height)) {
            return {width, height};
        }
    }
    if (plausibleCell(facts.cellWidth, facts.cellHeight)) {
        return {facts.cellWidth, facts.cellHeight};
    }
    if (knowsGrid && plausibleWindow(facts.windowWidth, facts.windowHeight)) {
        const int width = facts.windowWidth / geometry.columns;
        const int height = facts.windowHeight / geometry.rows;
        if (plausibleCell(width, height)) {
            return {width, height};
        }
    }
    return {};
}

TerminalMode chooseTerminalMode(TerminalMode requested, bool insideMultiplexer,
                                const TerminalFacts& facts, const TerminalGeometry& geometry) {
    if (requested != TerminalMode::automatic) {
        return requested;
    }
    if (insideMultiplexer) {
        return TerminalMode::cells;
    }
    if (facts.kittyGraphics) {
        // A kitty picture is drawn in the cells' pixels; where the grid holds the screen's
        // cells but those pixels cannot hold its pixels (tiny cells, or answers that do not
        // agree), cells show it and a picture would show only the notice.
        const CellSize cell = terminalCellSize(facts, geometry);
        const bool cellsFit =
            geometry.rows >= DisplaySurface::rows && geometry.columns >= DisplaySurface::columns;
        const bool pixelsFit =
            std::int64_t{cell.width} * geometry.columns >= DisplaySurface::width &&
            std::int64_t{cell.height} * geometry.rows >= DisplaySurface::height;
        const bool cellKnown = cell.width > 0 && cell.height > 0;
        return cellsFit && cellKnown && !pixelsFit ? TerminalMode::cells : TerminalMode::kitty;
    }
    if (facts.sixel) {
        // The picture must fit above the last row: a sixel image that reaches into it makes
        // the terminal scroll.
        // In 64 bits: a cell size times a column count overflows int long before it is absurd.
        const CellSize cell = terminalCellSize(facts, geometry);
        std::int64_t windowWidth =
            geometry.pixelWidth > 0 ? geometry.pixelWidth : facts.windowWidth;
        std::int64_t windowHeight =
            geometry.pixelHeight > 0 ? geometry.pixelHeight : facts.windowHeight;
        if (!plausibleWindow(windowWidth, windowHeight)) {
            windowWidth = std::int64_t{cell.width} * geometry.columns;
            windowHeight = std::int64_t{cell.height} * geometry.rows;
        }
        constexpr int width = DisplaySurface::width;
        constexpr int height = DisplaySurface::height;
        const bool sixelRoom =
            facts.sixelWidth == 0 || (facts.sixelWidth >= width && facts.sixelHeight >= height);
        if (cell.width > 0 && cell.height > 0 && windowWidth >= width &&
            windowHeight - cell.height >= height && sixelRoom) {
            return TerminalMode::sixel;
        }
    }
    return TerminalMode::cells;
}

}  // namespace kitvu
