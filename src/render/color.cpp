/*
 * Reads colour text into RGB and turns RGB into escape sequences, IRC colour numbers or hex.
 * parseColor keeps a palette number in the colour's index, and appendSgrColor uses that entry
 * directly where the depth has it; a colour without one is matched to the nearest entry when the
 * depth cannot show its RGB. The tables are constant and no function keeps state, so calls may
 * come in any order.
 */
#include "render/color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kitvu {

namespace {

struct NamedColor {
    const char* name;
    std::uint32_t rgb;
};

// Made at build time from Debian's CSS colour names, sorted by name.
constexpr NamedColor cssColors[] = {
#include "render/css_color_names.inc"
};

Rgb fromHex(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// xterm's default first 16 colours.
constexpr std::array<std::uint32_t, 16> basicColors = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

// mIRC's 16 colours, the ones IRC clients agree on.
constexpr std::array<std::uint32_t, 16> ircColors = {
    0xffffff, 0x000000, 0x00007f, 0x009300, 0xff0000, 0x7f0000, 0x9c009c, 0xfc7f00,
    0xffff00, 0x00fc00, 0x009393, 0x00ffff, 0x0000fc, 0xff00ff, 0x7f7f7f, 0xd2d2d2,
};

constexpr std::array<int, 6> cubeLevels = {0, 95, 135, 175, 215, 255};

// A distance that weighs green most and blue least, as the eye does ("redmean").
long distance(Rgb a, Rgb b) {
    const long meanRed = (a.r + b.r) / 2;
    const long dr = a.r - b.r;
    const long dg = a.g - b.g;
    const long db = a.b - b.b;
    // Green weighs 4; red goes from 2 when meanRed is 0 to almost 3 at 255, and blue the other
    // way. The largest product, 767 * 255 * 255, still fits a 32-bit long.
    return ((512 + meanRed) * dr * dr >> 8) + 4 * dg * dg + ((767 - meanRed) * db * db >> 8);
}

template <std::size_t N>
int nearestOf(const std::array<std::uint32_t, N>& colors, Rgb c) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < N; ++i) {
        const long d = distance(c, fromHex(colors[i]));
        if (bestDistance < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

int nearestLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        // Ties stay at the lower level: 115 is 20 away from both 95 and 135 and gives index 1.
        if (std::abs(cubeLevels[static_cast<std::size_t>(i)] - v) <
            std::abs(cubeLevels[static_cast<std::size_t>(best)] - v)) {
            best = i;
        }
    }
    return best;
}

bool hexDigits(std::string_view s) {
    // The cast keeps isxdigit defined where char is signed. An empty view passes, so the caller
    // checks the length.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::optional<Color> parseColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view digits = text.substr(1);
        // Checked before stoul, which would also take a sign or a 0x prefix and throws when it
        // finds no digits.
        if ((digits.size() != 6 && digits.size() != 3) || !hexDigits(digits)) {
            return std::nullopt;
        }
        std::uint32_t value =
            static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
        // Each short digit is doubled: #f80 gives 15, 8 and 0, and so 0xff8800.
        if (digits.size() == 3) {
            const std::uint32_t r = value >> 8 & 0xF;
            const std::uint32_t g = value >> 4 & 0xF;
            const std::uint32_t b = value & 0xF;
            value = r * 0x110000 + g * 0x1100 + b * 0x11;
        }
        return Color{fromHex(value), -1};
    }
    // Three digits at most keep stoi from overflowing. 256 to 999 end as no colour and are not
    // tried as names.
    if (!text.empty() && text.size() <= 3 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int n = std::stoi(std::string(text));
        if (n > 255) {
            return std::nullopt;
        }
        return Color{xtermColor(n), static_cast<std::int16_t>(n)};
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    const auto* end = std::end(cssColors);
    // The binary search works only while the table is sorted in strcmp order, and the lowered text
    // matches only names stored in lower case.
    const auto* found = std::lower_bound(std::begin(cssColors), end, lower,
                                         [](const NamedColor& entry, const std::string& name) {
                                             return std::strcmp(entry.name, name.c_str()) < 0;
                                         });
    if (found == end || lower != found->name) {
        return std::nullopt;
    }
    return Color{fromHex(found->rgb), -1};
}

// Numbers out of range are clamped: below 0 reads as 0, above 255 as 255.
Rgb xtermColor(int n) {
    if (n < 16) {
        return fromHex(basicColors[static_cast<std::size_t>(std::max(n, 0))]);
    }
    if (n < 232) {
        // i is three base-6 digits, red first: 208 gives 192, digits 5, 2 and 0, and so levels
        // 255, 135 and 0.
        const int i = n - 16;
        return {static_cast<std::uint8_t>(cubeLevels[static_cast<std::size_t>(i / 36)]),
                static_cast<std::uint8_t>(cubeLevels[static_cast<std::size_t>(i / 6 % 6)]),
                static_cast<std::uint8_t>(cubeLevels[static_cast<std::size_t>(i % 6)])};
    }
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (std::min(n, 255) - 232));
    return {grey, grey, grey};
}

int nearestPaletteColor(Rgb c) {
    const int cube = 16 + 36 * nearestLevel(c.r) + 6 * nearestLevel(c.g) + nearestLevel(c.b);
    const int mean = (c.r + c.g + c.b) / 3;
    // The greys run 8, 18 .. 238, so taking 3 off rounds to the nearest: a mean of 128 gives step
    // 12, entry 244, whose grey is 128. The clamp keeps light means at entry 255.
    const int grey = 232 + std::clamp((mean - 3) / 10, 0, 23);
    return distance(c, xtermColor(grey)) < distance(c, xtermColor(cube)) ? grey : cube;
}

int nearestBasicColor(Rgb c) {
    return nearestOf(basicColors, c);
}

int nearestIrcColor(Rgb c) {
    return nearestOf(ircColors, c);
}

void appendSgrColor(std::string& out, const Color& c, ColorDepth depth, bool background) {
    // The longest sequence, a 24-bit colour of three-digit levels, takes 19 characters and the
    // null, so n is never a cut-off length.
    char sequence[24];
    int n = 0;
    switch (depth) {
        case ColorDepth::none:
            return;
        case ColorDepth::trueColor:
            if (c.index < 0) {
                n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;2;%d;%d;%dm",
                                  background ? 48 : 38, c.rgb.r, c.rgb.g, c.rgb.b);
                break;
            }
            [[fallthrough]];  // a palette colour stays the terminal's own
        case ColorDepth::palette: {
            const int entry = c.index >= 0 ? c.index : nearestPaletteColor(c.rgb);
            n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;5;%dm", background ? 48 : 38,
                              entry);
            break;
        }
        case ColorDepth::sixteen: {
            // An index of 16 or more has no code at this depth, so its RGB is matched instead.
            const int entry = c.index >= 0 && c.index < 16 ? c.index : nearestBasicColor(c.rgb);
            // Entries 8 to 15 use the bright codes: 9 as a background gives 100 + 1 = 101.
            const int base = (entry < 8 ? 30 : 90) + (background ? 10 : 0);
            n = std::snprintf(sequence, sizeof sequence, "\x1b[%dm", base + entry % 8);
            break;
        }
    }
    out.append(sequence, static_cast<std::size_t>(n));
}

std::string hexColor(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

ColorDepth terminalColorDepth(const char* colorterm, const char* term) {
    const std::string_view t = term != nullptr ? term : "";
    const std::string_view ct = colorterm != nullptr ? colorterm : "";
    // Tested first, so that a dumb terminal gets no colour whatever $COLORTERM says.
    if (t == "dumb") {
        return ColorDepth::none;
    }
    if (ct == "truecolor" || ct == "24bit" || t.ends_with("-direct")) {
        return ColorDepth::trueColor;
    }
    if (t.find("256color") != std::string_view::npos) {
        return ColorDepth::palette;
    }
    return ColorDepth::sixteen;
}

bool colorWanted(ColorWhen when, bool toTerminal, const char* noColor, const char* term) {
    switch (when) {
        case ColorWhen::never:
            return false;
        case ColorWhen::always:
            // This holds for TERM=dumb too, for which terminalColorDepth still gives none.
            return true;
        case ColorWhen::automatic:
            break;
    }
    return toTerminal && (noColor == nullptr || *noColor == '\0') &&
           !(term != nullptr && std::string_view(term) == "dumb");
}

}  // namespace kitvu
