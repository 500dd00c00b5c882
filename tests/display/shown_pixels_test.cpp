// What a presenter already shows: the rows that changed since they were last taken.
#include "display/shown_pixels.h"

#include <gtest/gtest.h>

namespace kitvu {
namespace {

TEST(ShownPixels, NothingIsKnownUntilAFrameHasGoneThrough) {
    ShownPixels shown;
    const DisplaySurface surface;
    EXPECT_TRUE(shown.take(surface, 0, 16));
    shown.frameDone();
    EXPECT_FALSE(shown.take(surface, 0, 16));
    shown.invalidate();
    EXPECT_TRUE(shown.differs(surface, 0, 16));
}

TEST(ShownPixels, AChangedPixelMarksOnlyItsOwnRowsUntilTheyAreTaken) {
    ShownPixels shown;
    DisplaySurface surface;
    shown.showBlank();
    surface.fillBox(5, 20, 0, 0);  // one pixel at (5, 20)
    EXPECT_FALSE(shown.differs(surface, 0, 16));
    EXPECT_TRUE(shown.differs(surface, 16, 16));
    EXPECT_TRUE(shown.differs(surface, 20, 1));
    EXPECT_TRUE(shown.take(surface, 16, 16));
    EXPECT_FALSE(shown.differs(surface, 16, 16));
    EXPECT_EQ(shown.data()[20 * DisplaySurface::width + 5], 1);
}

}  // namespace
}  // namespace kitvu
