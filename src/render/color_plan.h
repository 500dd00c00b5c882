// Where the ink of a block of art takes which colour: one colour, a gradient through colours
// the user names, the rainbow or metal, each as colour stops laid along a direction. Positions
// are in pixels of one block (a line of art, with its frame), so that every style and format
// colours the same art alike; a repeating plan (the rainbow) goes round every `period` pixels,
// any other spans the block. The SVG writer turns the same stops into an SVG gradient.
#pragma once

#include <optional>
#include <vector>

#include "render/color.h"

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
    bool any() const { return ink || background || !gradient.empty() || rainbow || metal; }
};

struct ColorStop {
    float at = 0;  // 0..1
    Color color;
};

class ColorPlan {
  public:
    explicit ColorPlan(const ColorOptions& options);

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
    std::vector<ColorStop> stops_;
    GradientDirection direction_ = GradientDirection::horizontal;
    int period_ = 0;
    std::optional<Color> background_;
};

}  // namespace kitvu
