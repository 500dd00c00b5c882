// Where the ink of a block of art takes which colour: one colour, a gradient through colours
// the user names, the rainbow or metal, each as colour stops laid along a direction. Positions
// are in pixels of one block (a line of art, with its frame), so that every style and format
// colours the same art alike; a repeating plan (the rainbow) goes round every `period` pixels,
// three characters, any other spans the block. The SVG writer turns the same stops into an SVG
// gradient. The stops of the gradient, the rainbow and metal are chosen for the paper the art
// lands on, so that every ink pixel, between the stops too, stands out from it by a contrast
// of 3:1 at least; one colour named with --fg is the user's and is kept as named.
#pragma once

#include <optional>
#include <vector>

#include "render/color.h"
#include "render/contrast.h"

namespace kitvu {

enum class GradientDirection { horizontal, vertical, diagonal };

// What the command line asks for.
struct ColorOptions {
    std::optional<Color> ink;         // --fg
    std::optional<Color> background;  // --bg
    std::vector<Color> gradient;      // --gradient, two or more
    GradientDirection direction = GradientDirection::horizontal;
    bool rainbow = false;
    bool metal = false;
    // The background the terminal answered that it has, for text to it; none when it was not
    // asked or did not answer in time.
    std::optional<Rgb> terminalBackground;
    int characterSize = 16;  // pixels a character is high (--size)
    bool any() const { return ink || background || !gradient.empty() || rainbow || metal; }
};

struct ColorStop {
    float at = 0;  // 0..1
    Color color;
};

// What the art lands on where --bg names nothing.
enum class Paper {
    white,     // a picture or a page of its own, shown on white
    terminal,  // a terminal, a chat or a piece of someone's page: the terminal's answer where
               // there is one, else not known, dark or light
};

// The least contrast every ink pixel of an effect has with its paper.
inline constexpr float leastInkContrast = 3.0f;

class ColorPlan {
  public:
    // `shownAt`: the colours of a terminal that has only a palette are its entries, chosen to
    // keep the contrast (the 16 colours as xterm's defaults, which a theme may change).
    explicit ColorPlan(const ColorOptions& options, Paper paper = Paper::terminal,
                       ColorDepth shownAt = ColorDepth::trueColor);

    // Whether the ink varies from place to place (else inkAt is the same everywhere).
    bool varies() const { return stops_.size() > 1; }
    bool colorsInk() const { return !stops_.empty(); }
    const std::optional<Color>& background() const { return background_; }

    // The colour of the ink at pixel (x, y) of a block `width` x `height`; only when colorsInk.
    Color inkAt(int x, int y, int width, int height) const;

    const std::vector<ColorStop>& stops() const { return stops_; }
    GradientDirection direction() const { return direction_; }
    int period() const { return period_; }  // 0: the plan spans the block

  private:
    Color blendAt(int x, int y, int width, int height) const;
    // A colour of the plan as the palette's entry nearest to it that keeps the contrast.
    Color inPalette(const Color& c) const;

    std::vector<ColorStop> stops_;
    ColorDepth shownAt_ = ColorDepth::trueColor;
    bool forPaper_ = false;  // the stops are chosen for the paper (every effect but --fg)
    LuminanceBand shownBand_;
    GradientDirection direction_ = GradientDirection::horizontal;
    int period_ = 0;
    std::optional<Color> background_;
};

}  // namespace kitvu
