#include "render/color_plan.h"

#include <algorithm>
#include <cmath>

#include "render/contrast.h"

namespace kitvu {

namespace {

// Three characters of the rainbow's diagonal go once round the colour wheel, at any size.
constexpr int rainbowCharacters = 3;

// The stops keep a little more than the least contrast and the blends between them a little
// more too: eight bits a channel, and the palette of a terminal, move a colour a little.
constexpr float stopContrast = leastInkContrast + 0.15f;
constexpr float blendContrast = leastInkContrast + 0.05f;
// Blends looked at between two stops, and the most stops a plan takes to keep them in band.
constexpr int blendSamples = 32;
constexpr std::size_t mostStops = 96;

// fmod and lround as libm gives them, written with what the compiler puts inline (trunc), so
// that the program needs nothing of libm, whose loading was a tenth of every start.
// x modulo y (y > 0): in double the quotient's whole part and the rest are exact for
// |x| < 2^24, far beyond the degrees of the wheel.
float remainderOf(float x, float y) {
    const double turns = std::trunc(static_cast<double>(x) / y);
    return static_cast<float>(x - turns * y);
}

// Halves away from zero.
long rounded(float v) {
    const float whole = std::trunc(v);
    return static_cast<long>(whole) + (v - whole >= 0.5f ? 1 : 0) - (whole - v >= 0.5f ? 1 : 0);
}

Color hue(float degrees) {
    // Full saturation and value: the six corners of the colour wheel and the blends between.
    const float h = remainderOf(degrees, 360.0f) / 60.0f;
    const float x = 1.0f - std::fabs(remainderOf(h, 2.0f) - 1.0f);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = 1, g = x;
            break;
        case 1:
            r = x, g = 1;
            break;
        case 2:
            g = 1, b = x;
            break;
        case 3:
            g = x, b = 1;
            break;
        case 4:
            r = x, b = 1;
            break;
        default:
            r = 1, b = x;
            break;
    }
    auto level = [](float v) { return static_cast<std::uint8_t>(rounded(v * 255.0f)); };
    return Color{{level(r), level(g), level(b)}, -1};
}

Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color{{r, g, b}, -1};
}

std::uint8_t blend(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(rounded(a + (b - a) * t));
}

// The colour `f` of the way from a to b, as inkAt and an SVG viewer blend them: by channel.
Color blendOf(const Color& a, const Color& b, float f) {
    return Color{
        {blend(a.rgb.r, b.rgb.r, f), blend(a.rgb.g, b.rgb.g, f), blend(a.rgb.b, b.rgb.b, f)}, -1};
}

// The luminances the ink may have on the paper it lands on.
LuminanceBand inkBand(const ColorOptions& options, Paper paper, float ratio) {
    if (options.background) {
        return inkBandOn(options.background->rgb, ratio);
    }
    if (paper == Paper::white) {
        return inkBandOn(Rgb{255, 255, 255}, ratio);
    }
    if (options.terminalBackground) {
        return inkBandOn(*options.terminalBackground, ratio);
    }
    return inkBandOnEither(ratio);
}

Color inBand(const Color& c, LuminanceBand band) {
    const Rgb moved = intoBand(c.rgb, band);
    return moved == c.rgb ? c : Color{moved, -1};  // a palette entry that moved is one no more
}

// Metal keeps its look of light and dark on any paper: the stops' grey levels are laid out
// again over the band's, in their order, and each stop takes its new light.
void relight(std::vector<ColorStop>& stops, LuminanceBand band) {
    float darkest = 1.0f, lightest = 0.0f;
    for (const ColorStop& stop : stops) {
        const float gray = grayLevelOf(relativeLuminance(stop.color.rgb));
        darkest = std::min(darkest, gray);
        lightest = std::max(lightest, gray);
    }
    const float low = grayLevelOf(band.lowest);
    const float high = grayLevelOf(band.highest);
    for (ColorStop& stop : stops) {
        const float gray = grayLevelOf(relativeLuminance(stop.color.rgb));
        const float f = lightest > darkest ? (gray - darkest) / (lightest - darkest) : 1.0f;
        const Rgb lit = withLuminance(stop.color.rgb, luminanceOfGray(low + (high - low) * f));
        stop.color = inBand(Color{lit, -1}, band);
    }
}

// A blend of two colours in band can leave it (halfway from red to green is darker than
// either): a stop is put where a blend leaves the band most, in band, until none does.
void keepBlendsInBand(std::vector<ColorStop>& stops, LuminanceBand stopBand,
                      LuminanceBand blendBand) {
    for (std::size_t i = 0; i + 1 < stops.size() && stops.size() < mostStops;) {
        const ColorStop a = stops[i];
        const ColorStop b = stops[i + 1];
        int worst = 0;
        float worstBy = 0.0f;
        for (int k = 1; k < blendSamples; ++k) {
            const float f = static_cast<float>(k) / blendSamples;
            const float luminance = relativeLuminance(blendOf(a.color, b.color, f).rgb);
            const float by = std::max(blendBand.lowest - luminance, luminance - blendBand.highest);
            if (by > worstBy) {
                worst = k;
                worstBy = by;
            }
        }
        if (worst == 0) {
            ++i;
            continue;
        }
        const float f = static_cast<float>(worst) / blendSamples;
        stops.insert(
            stops.begin() + static_cast<std::ptrdiff_t>(i) + 1,
            ColorStop{a.at + (b.at - a.at) * f, inBand(blendOf(a.color, b.color, f), stopBand)});
    }
}

}  // namespace

ColorPlan::ColorPlan(const ColorOptions& options, Paper paper, ColorDepth shownAt)
    : shownAt_(shownAt), background_(options.background) {
    const LuminanceBand stopBand = inkBand(options, paper, stopContrast);
    shownBand_ = inkBand(options, paper, blendContrast);
    forPaper_ = options.rainbow || options.metal || !options.gradient.empty();
    if (options.rainbow) {
        for (int i = 0; i <= 6; ++i) {
            stops_.push_back({static_cast<float>(i) / 6.0f,
                              inBand(hue(60.0f * static_cast<float>(i)), stopBand)});
        }
        direction_ = GradientDirection::diagonal;
        period_ = rainbowCharacters * std::max(options.characterSize, 1);
    } else if (options.metal) {
        // Chrome: a bright sky over a dark horizon in the middle of each line, light again below.
        stops_ = {{0.0f, rgb(0xf4, 0xf7, 0xfb)},
                  {0.45f, rgb(0x8c, 0x9c, 0xb0)},
                  {0.5f, rgb(0x3a, 0x44, 0x52)},
                  {0.75f, rgb(0x9f, 0xae, 0xc0)},
                  {1.0f, rgb(0xff, 0xff, 0xff)}};
        relight(stops_, stopBand);
        direction_ = GradientDirection::vertical;
    } else if (options.gradient.size() > 1) {
        const auto last = static_cast<float>(options.gradient.size() - 1);
        for (std::size_t i = 0; i < options.gradient.size(); ++i) {
            stops_.push_back({static_cast<float>(i) / last, inBand(options.gradient[i], stopBand)});
        }
        direction_ = options.direction;
    } else if (options.ink) {
        stops_.push_back({0.0f, *options.ink});
    } else if (options.gradient.size() == 1) {
        stops_.push_back({0.0f, inBand(options.gradient[0], stopBand)});
    }
    if (stops_.size() > 1) {
        keepBlendsInBand(stops_, stopBand, shownBand_);
    }
}

Color ColorPlan::inkAt(int x, int y, int width, int height) const {
    const Color c = blendAt(x, y, width, height);
    const bool palette = shownAt_ == ColorDepth::palette || shownAt_ == ColorDepth::sixteen;
    return palette && forPaper_ ? inPalette(c) : c;
}

Color ColorPlan::inPalette(const Color& c) const {
    const bool sixteen = shownAt_ == ColorDepth::sixteen;
    int entry = sixteen ? nearestBasicColor(c.rgb) : nearestPaletteColor(c.rgb);
    if (!shownBand_.holds(relativeLuminance(xtermColor(entry)))) {
        // The nearest entry of those that keep the contrast: there are always some, as black,
        // white or a middle grey keeps it on any paper.
        long best = -1;
        for (int n = sixteen ? 0 : 16; n < (sixteen ? 16 : 256); ++n) {
            const Rgb shown = xtermColor(n);
            if (!shownBand_.holds(relativeLuminance(shown))) {
                continue;
            }
            const long dr = shown.r - c.rgb.r, dg = shown.g - c.rgb.g, db = shown.b - c.rgb.b;
            const long distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < best) {
                best = distance;
                entry = n;
            }
        }
    }
    return Color{xtermColor(entry), static_cast<std::int16_t>(entry)};
}

Color ColorPlan::blendAt(int x, int y, int width, int height) const {
    if (stops_.size() == 1) {
        return stops_[0].color;
    }
    int position = 0;
    int extent = 0;  // the last position
    switch (direction_) {
        case GradientDirection::horizontal:
            position = x;
            extent = width - 1;
            break;
        case GradientDirection::vertical:
            position = y;
            extent = height - 1;
            break;
        case GradientDirection::diagonal:
            position = x + y;
            extent = width + height - 2;
            break;
    }
    float t = 0;
    if (period_ > 0) {
        t = static_cast<float>(position % period_) / static_cast<float>(period_);
    } else if (extent > 0) {
        t = std::clamp(static_cast<float>(position) / static_cast<float>(extent), 0.0f, 1.0f);
    }
    // The first stop at or after t, from the second to the last.
    const auto after =
        std::lower_bound(stops_.begin() + 1, stops_.end() - 1, t,
                         [](const ColorStop& stop, float at) { return stop.at < at; });
    const ColorStop& a = *(after - 1);
    const ColorStop& b = *after;
    const float span = b.at - a.at;
    const float f = span > 0 ? std::clamp((t - a.at) / span, 0.0f, 1.0f) : 0.0f;
    if (f == 0.0f) {
        return a.color;
    }
    if (f == 1.0f) {
        return b.color;
    }
    return blendOf(a.color, b.color, f);
}

}  // namespace kitvu
