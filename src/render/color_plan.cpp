#include "render/color_plan.h"

#include <algorithm>
#include <cmath>

namespace kitvu {

namespace {

// Three hanzi of the rainbow's diagonal go once round the colour wheel.
constexpr int rainbowPeriod = 48;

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

}  // namespace

ColorPlan::ColorPlan(const ColorOptions& options) : background_(options.background) {
    if (options.rainbow) {
        for (int i = 0; i <= 6; ++i) {
            stops_.push_back({static_cast<float>(i) / 6.0f, hue(60.0f * static_cast<float>(i))});
        }
        direction_ = GradientDirection::diagonal;
        period_ = rainbowPeriod;
    } else if (options.metal) {
        // Chrome: a bright sky over a dark horizon in the middle of each line, light again below.
        stops_ = {{0.0f, rgb(0xf4, 0xf7, 0xfb)},
                  {0.45f, rgb(0x8c, 0x9c, 0xb0)},
                  {0.5f, rgb(0x3a, 0x44, 0x52)},
                  {0.75f, rgb(0x9f, 0xae, 0xc0)},
                  {1.0f, rgb(0xff, 0xff, 0xff)}};
        direction_ = GradientDirection::vertical;
    } else if (options.gradient.size() > 1) {
        const auto last = static_cast<float>(options.gradient.size() - 1);
        for (std::size_t i = 0; i < options.gradient.size(); ++i) {
            stops_.push_back({static_cast<float>(i) / last, options.gradient[i]});
        }
        direction_ = options.direction;
    } else if (options.ink) {
        stops_.push_back({0.0f, *options.ink});
    } else if (options.gradient.size() == 1) {
        stops_.push_back({0.0f, options.gradient[0]});
    }
}

Color ColorPlan::inkAt(int x, int y, int width, int height) const {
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
    std::size_t next = 1;
    while (next + 1 < stops_.size() && stops_[next].at < t) {
        ++next;
    }
    const ColorStop& a = stops_[next - 1];
    const ColorStop& b = stops_[next];
    const float span = b.at - a.at;
    const float f = span > 0 ? std::clamp((t - a.at) / span, 0.0f, 1.0f) : 0.0f;
    if (f == 0.0f) {
        return a.color;
    }
    if (f == 1.0f) {
        return b.color;
    }
    return Color{{blend(a.color.rgb.r, b.color.rgb.r, f), blend(a.color.rgb.g, b.color.rgb.g, f),
                  blend(a.color.rgb.b, b.color.rgb.b, f)},
                 -1};
}

}  // namespace kitvu
