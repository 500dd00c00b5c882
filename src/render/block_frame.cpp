/*
 * Sums ring thicknesses per side, in cells or pixels, and fixes each border's inset once, at
 * construction.
 */
#include "render/block_frame.h"

namespace kitvu {

namespace {

constexpr int borderPixels = 2;

}  // namespace

BlockFrame::BlockFrame(const std::vector<FrameLayer>& layers)
    : outermostFirst_(layers.rbegin(), layers.rend()) {
    int inset = pixels();
    for (const FrameLayer& ring : layers) {
        // Going outwards, what remains is the thickness outside this ring: padding 3, border,
        // padding 5 leave 7, 5, 0 of 10, so the border's inset is 5.
        inset -= ring.border ? borderPixels : ring.padding;
        if (ring.border) {
            pictureBorders_.push_back({ring.style, inset});
        }
    }
}

int BlockFrame::rows() const {
    int rows = 0;
    for (const FrameLayer& ring : outermostFirst_) {
        rows += ring.border ? 1 : ring.padding;
    }
    return rows;
}

int BlockFrame::columns(int cellColumns) const {
    int columns = 0;
    for (const FrameLayer& ring : outermostFirst_) {
        columns += ring.border ? 1 : ring.padding * cellColumns;
    }
    return columns;
}

int BlockFrame::pixels() const {
    int pixels = 0;
    for (const FrameLayer& ring : outermostFirst_) {
        // Must count each ring as the constructor subtracts it, or the insets shift.
        pixels += ring.border ? borderPixels : ring.padding;
    }
    return pixels;
}

}  // namespace kitvu
