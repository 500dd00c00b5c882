/*
 * Turns a pointer position into a key by testing it against fixed rectangles of the layout,
 * keeping no state. Wheel turns are settled first and count only over the strip in the main mode.
 * Presses try the strip whatever mode waits, then the two face labels. A mode is recognised by its
 * box alone, so one whose box equalled another's would be taken for it.
 */
#include "input/pointer_keys.h"

#include "codes/pc_keyboard.h"

namespace kitvu {

namespace {

// Both edges count as inside, which is why stripRight and stripBottom subtract 1.
bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool sameBox(const layout::Box& a, const layout::Box& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The strip's glyphs and the row of letters under them, which a finger finds more easily than
// the 16-pixel glyphs alone.
constexpr int stripBottom = layout::stripTop + 2 * DisplaySurface::cellHeight - 1;
constexpr int stripRight = layout::stripLeft + layout::stripLength * 16 - 1;

}  // namespace

std::string pointerKey(const PointerEvent& event, const layout::Box& waiting) {
    const bool overStrip =
        inside(event.x, event.y, layout::stripLeft, layout::stripTop, stripRight, stripBottom);
    if (event.kind != PointerEvent::Kind::press) {
        if (!overStrip || !sameBox(waiting, layout::mainBox)) {
            return "";
        }
        return dosKey::scanKey(event.kind == PointerEvent::Kind::scrollBack ? dosKey::left
                                                                            : dosKey::right);
    }
    if (overStrip) {
        // Each glyph is 16 pixels wide: an offset of 40 gives place 2 and 'c', an offset of 416
        // place 26 and 'A'.
        const int place = (event.x - layout::stripLeft) / 16;
        return std::string(1, static_cast<char>(place < 26 ? 'a' + place : 'A' + place - 26));
    }
    const bool facesOpen = sameBox(waiting, layout::faceBox(layout::firstFaceEdge)) ||
                           sameBox(waiting, layout::faceBox(layout::secondFaceEdge));
    const int top = layout::boxRowTop;
    const int bottom = layout::boxRowTop + layout::boxRowHeight;
    // This rectangle ends one pixel before the second label's edge, so no press matches both.
    if (facesOpen &&
        inside(event.x, event.y, layout::firstFaceEdge, top, layout::secondFaceEdge - 1, bottom)) {
        return dosKey::scanKey(dosKey::left);
    }
    if (facesOpen && inside(event.x, event.y, layout::secondFaceEdge, top,
                            layout::secondFaceEdge + layout::faceBoxWidth, bottom)) {
        return dosKey::scanKey(dosKey::right);
    }
    return "";
}

}  // namespace kitvu
