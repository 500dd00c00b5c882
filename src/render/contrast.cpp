/*
 * Sums a colour's light into one luminance, turns a contrast ratio against a paper into the
 * luminances an ink may have, and moves colours into that range. A colour being moved goes from
 * levels to linear light through the table, is scaled or mixed there, and goes back by the nearest
 * table entry. That way back rounds, so intoBand measures each result again before it accepts it.
 * No state is kept between calls: the table is constant.
 */
#include "render/contrast.h"

#include <algorithm>
#include <array>

namespace kitvu {

namespace {

// The light of each sRGB level, as the sRGB curve gives it (IEC 61966-2-1: a straight piece
// below 0.04045, the power 2.4 above). A table rather than pow(): the program needs nothing of
// libm, whose loading was a tenth of every start.
constexpr std::array<float, 256> linearOfLevel = {
    0.00000000f, 0.00030353f, 0.00060705f, 0.00091058f, 0.00121411f, 0.00151763f, 0.00182116f,
    0.00212469f, 0.00242822f, 0.00273174f, 0.00303527f, 0.00334654f, 0.00367651f, 0.00402472f,
    0.00439144f, 0.00477695f, 0.00518152f, 0.00560539f, 0.00604883f, 0.00651209f, 0.00699541f,
    0.00749903f, 0.00802319f, 0.00856813f, 0.00913406f, 0.00972122f, 0.01032982f, 0.01096009f,
    0.01161225f, 0.01228649f, 0.01298303f, 0.01370208f, 0.01444384f, 0.01520851f, 0.01599629f,
    0.01680738f, 0.01764195f, 0.01850022f, 0.01938236f, 0.02028856f, 0.02121901f, 0.02217388f,
    0.02315337f, 0.02415763f, 0.02518686f, 0.02624122f, 0.02732089f, 0.02842604f, 0.02955683f,
    0.03071344f, 0.03189603f, 0.03310477f, 0.03433981f, 0.03560131f, 0.03688945f, 0.03820437f,
    0.03954624f, 0.04091520f, 0.04231141f, 0.04373503f, 0.04518620f, 0.04666509f, 0.04817182f,
    0.04970657f, 0.05126946f, 0.05286065f, 0.05448028f, 0.05612849f, 0.05780543f, 0.05951124f,
    0.06124605f, 0.06301002f, 0.06480327f, 0.06662594f, 0.06847817f, 0.07036010f, 0.07227185f,
    0.07421357f, 0.07618538f, 0.07818742f, 0.08021982f, 0.08228271f, 0.08437621f, 0.08650046f,
    0.08865559f, 0.09084171f, 0.09305896f, 0.09530747f, 0.09758735f, 0.09989873f, 0.10224173f,
    0.10461648f, 0.10702310f, 0.10946171f, 0.11193243f, 0.11443537f, 0.11697067f, 0.11953843f,
    0.12213877f, 0.12477182f, 0.12743768f, 0.13013648f, 0.13286832f, 0.13563333f, 0.13843162f,
    0.14126329f, 0.14412847f, 0.14702727f, 0.14995979f, 0.15292615f, 0.15592646f, 0.15896084f,
    0.16202938f, 0.16513219f, 0.16826940f, 0.17144110f, 0.17464740f, 0.17788842f, 0.18116424f,
    0.18447499f, 0.18782077f, 0.19120168f, 0.19461783f, 0.19806932f, 0.20155625f, 0.20507874f,
    0.20863687f, 0.21223076f, 0.21586050f, 0.21952620f, 0.22322796f, 0.22696587f, 0.23074005f,
    0.23455058f, 0.23839757f, 0.24228112f, 0.24620133f, 0.25015828f, 0.25415209f, 0.25818285f,
    0.26225066f, 0.26635560f, 0.27049779f, 0.27467731f, 0.27889426f, 0.28314874f, 0.28744084f,
    0.29177065f, 0.29613827f, 0.30054379f, 0.30498731f, 0.30946892f, 0.31398871f, 0.31854678f,
    0.32314321f, 0.32777810f, 0.33245154f, 0.33716362f, 0.34191442f, 0.34670406f, 0.35153260f,
    0.35640014f, 0.36130678f, 0.36625260f, 0.37123768f, 0.37626212f, 0.38132601f, 0.38642943f,
    0.39157248f, 0.39675523f, 0.40197778f, 0.40724021f, 0.41254261f, 0.41788507f, 0.42326767f,
    0.42869050f, 0.43415364f, 0.43965717f, 0.44520119f, 0.45078578f, 0.45641102f, 0.46207700f,
    0.46778380f, 0.47353150f, 0.47932018f, 0.48514994f, 0.49102085f, 0.49693300f, 0.50288646f,
    0.50888132f, 0.51491767f, 0.52099557f, 0.52711513f, 0.53327640f, 0.53947949f, 0.54572446f,
    0.55201140f, 0.55834039f, 0.56471151f, 0.57112483f, 0.57758044f, 0.58407842f, 0.59061884f,
    0.59720179f, 0.60382734f, 0.61049557f, 0.61720656f, 0.62396039f, 0.63075714f, 0.63759687f,
    0.64447968f, 0.65140564f, 0.65837482f, 0.66538730f, 0.67244316f, 0.67954247f, 0.68668531f,
    0.69387176f, 0.70110189f, 0.70837578f, 0.71569350f, 0.72305513f, 0.73046074f, 0.73791041f,
    0.74540421f, 0.75294222f, 0.76052450f, 0.76815115f, 0.77582222f, 0.78353779f, 0.79129794f,
    0.79910274f, 0.80695226f, 0.81484657f, 0.82278575f, 0.83076988f, 0.83879901f, 0.84687323f,
    0.85499261f, 0.86315721f, 0.87136712f, 0.87962240f, 0.88792312f, 0.89626935f, 0.90466117f,
    0.91309865f, 0.92158186f, 0.93011086f, 0.93868573f, 0.94730654f, 0.95597335f, 0.96468625f,
    0.97344529f, 0.98225055f, 0.99110210f, 1.00000000f,
};

float linear(std::uint8_t level) {
    return linearOfLevel[level];
}

// The sRGB level whose light is nearest `light` (0..1).
std::uint8_t levelOf(float light) {
    // The binary search needs the table in rising order. The two checks after it keep the reads of
    // the found entry and of its lower neighbour inside the table: light of 0 or less gives level
    // 0, light above 1 gives 255.
    const auto above = std::lower_bound(linearOfLevel.begin(), linearOfLevel.end(), light);
    if (above == linearOfLevel.begin()) {
        return 0;
    }
    if (above == linearOfLevel.end()) {
        return 255;
    }
    const auto below = above - 1;
    // A tie goes to the darker level. For 0.5 the neighbours are 187 (0.4969) and 188 (0.5029),
    // and 188 is nearer.
    const auto nearest = light - *below <= *above - light ? below : above;
    return static_cast<std::uint8_t>(nearest - linearOfLevel.begin());
}

// WCAG's contrast of two luminances, and the luminance at `ratio` from `paper` on either side.
constexpr float flare = 0.05f;
// The contrast formula solved for the lighter colour: on black at 3:1, 3 * 0.05 - 0.05 = 0.10. The
// result passes 1 where the paper is too bright for a lighter ink.
float darkestBeside(float paper, float ratio) {
    return ratio * (paper + flare) - flare;
}
// The same solved for the darker colour: on white at 3:1, 1.05 / 3 - 0.05 = 0.30. It falls below 0
// where the paper is too dark for a darker ink.
float lightestBeside(float paper, float ratio) {
    return (paper + flare) / ratio - flare;
}

}  // namespace

// The weights add up to 1, so a grey has the light of its level; withLuminance relies on this when
// it mixes in white.
float relativeLuminance(Rgb c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// The order of the two colours does not matter. Black and white give 1.05 / 0.05 = 21, the highest
// ratio.
float contrastRatio(Rgb a, Rgb b) {
    const float la = relativeLuminance(a);
    const float lb = relativeLuminance(b);
    return (std::max(la, lb) + flare) / (std::min(la, lb) + flare);
}

LuminanceBand inkBandOn(Rgb paper, float ratio) {
    const float p = relativeLuminance(paper);
    // A side without room shows as a limit outside 0..1 and loses the comparison below: on white
    // at 3:1 the darker side has 0.30 of room, the lighter one 1 - 3.1 = -2.1.
    const LuminanceBand darker{0.0f, lightestBeside(p, ratio)};
    const LuminanceBand lighter{darkestBeside(p, ratio), 1.0f};
    // The side with more room; on any paper one side has room for a ratio of 4.5 at least.
    return darker.highest >= 1.0f - lighter.lowest ? darker : lighter;
}

// The overlap of lighter than black and darker than white: 0.10 to 0.30 at 3:1. It is empty once
// the ratio squared passes 21, at about 4.58.
LuminanceBand inkBandOnEither(float ratio) {
    return {darkestBeside(0.0f, ratio), lightestBeside(1.0f, ratio)};
}

Rgb withLuminance(Rgb c, float luminance) {
    luminance = std::clamp(luminance, 0.0f, 1.0f);
    const float now = relativeLuminance(c);
    float r = linear(c.r), g = linear(c.g), b = linear(c.b);
    // Luminance is a weighted sum, so scaling the channels alike scales it by the same factor.
    // Black has no light to divide by and stays black.
    if (luminance <= now) {
        // Darker: less of the same light, hue and saturation kept.
        const float keep = now > 0.0f ? luminance / now : 0.0f;
        r *= keep, g *= keep, b *= keep;
    } else {
        // Lighter: white light mixed in, as much as the luminance needs.
        const float white = (luminance - now) / (1.0f - now);
        // This brings the luminance to now + (1 - now) * white, the one asked for. The divisor
        // above is not zero, as now is below a luminance of at most 1.
        r += (1.0f - r) * white, g += (1.0f - g) * white, b += (1.0f - b) * white;
    }
    return {levelOf(r), levelOf(g), levelOf(b)};
}

Rgb intoBand(Rgb c, LuminanceBand band) {
    const float now = relativeLuminance(c);
    if (band.holds(now)) {
        return c;
    }
    // Aimed a little inside, as eight bits a channel land near the aim, not on it.
    const float inside = 0.002f;
    float aim = now < band.lowest ? band.lowest : band.highest;
    const float step = now < band.lowest ? inside : -inside;
    Rgb moved = c;
    // Black aimed at a lowest of 0.10 first rounds to grey 89, whose light of 0.0999 falls short;
    // the next aim, 0.102, gives 90 at 0.1022. Each try starts from c, so rounding does not add
    // up. If none of the eight lands in the band, the last is returned.
    for (int tries = 0; tries < 8; ++tries, aim += step) {
        moved = withLuminance(c, aim);
        if (band.holds(relativeLuminance(moved))) {
            break;
        }
    }
    return moved;
}

// The result comes in steps of 1/255: a luminance of 0.5 gives 188 / 255, about 0.737.
float grayLevelOf(float luminance) {
    return static_cast<float>(levelOf(std::clamp(luminance, 0.0f, 1.0f))) / 255.0f;
}

float luminanceOfGray(float level) {
    const float at = std::clamp(level, 0.0f, 1.0f) * 255.0f;
    const auto below = static_cast<std::size_t>(at);
    // Level 255 has no entry above it to blend with. Below it, 0.5 stands at 127.5 and gives the
    // middle of entries 127 and 128, about 0.214.
    if (below >= 255) {
        return 1.0f;
    }
    const float f = at - static_cast<float>(below);
    return linearOfLevel[below] + (linearOfLevel[below + 1] - linearOfLevel[below]) * f;
}

}  // namespace kitvu
