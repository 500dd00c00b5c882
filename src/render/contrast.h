// How far ink stands out from what it lands on, as WCAG 2 measures it: the relative luminance
// of an sRGB colour, the contrast ratio of two, the luminances that keep a ratio from a paper,
// and a colour moved into them with its hue kept.
#pragma once

#include "render/color.h"

namespace kitvu {

// 0 (black) .. 1 (white).
float relativeLuminance(Rgb c);
// 1 (alike) .. 21 (black on white).
float contrastRatio(Rgb a, Rgb b);

struct LuminanceBand {
    float lowest = 0.0f;
    float highest = 1.0f;
    bool holds(float luminance) const { return luminance >= lowest && luminance <= highest; }
};

// The luminances with at least `ratio` against `paper`, on the side of it (darker or lighter)
// that has more room.
LuminanceBand inkBandOn(Rgb paper, float ratio);
// The luminances with at least `ratio` against black and against white alike: for a paper that
// is not known.
LuminanceBand inkBandOnEither(float ratio);

// `c` with the luminance asked, as near as eight bits a channel give: darker by less of its
// own light, lighter by white light mixed in.
Rgb withLuminance(Rgb c, float luminance);
// `c` where it is in the band, else moved into it.
Rgb intoBand(Rgb c, LuminanceBand band);

// The grey level (0..1, as sRGB encodes it) of a luminance and back: a scale on which steps
// look alike, for laying a ramp's lights out again.
float grayLevelOf(float luminance);
float luminanceOfGray(float level);

}  // namespace kitvu
