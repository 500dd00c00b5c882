// The frame every writer draws around a block: how thick its rings are in cells and in
// pixels, where a picture's borders run, and the stage that hands each block on with it.
#include "render/block_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace kitvu {
namespace {

FrameLayer padding(int cells) {
    return {false, BorderStyle::single, cells};
}
FrameLayer border(BorderStyle style) {
    return {true, style, 0};
}

TEST(BlockFrame, CountsNestedRingsInCellsAndPixelsAndInsetsEachPictureBorder) {
    // Innermost first, as the options give them.
    const BlockFrame frame(
        {padding(1), border(BorderStyle::doubleLine), padding(2), border(BorderStyle::ascii)});
    EXPECT_EQ(frame.rows(), 1 + 1 + 2 + 1);
    EXPECT_EQ(frame.columns(2), 2 + 1 + 4 + 1) << "padding cells two columns wide, borders one";
    EXPECT_EQ(frame.pixels(), 1 + 2 + 2 + 2) << "a border two pixels, padding as given";
    ASSERT_EQ(frame.outermostFirst().size(), 4u);
    EXPECT_EQ(frame.outermostFirst().front().style, BorderStyle::ascii);

    const auto borders = frame.pictureBorders();
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_EQ(borders[0].style, BorderStyle::doubleLine);
    EXPECT_EQ(borders[0].inset, 4) << "inside the outer border and the padding of two";
    EXPECT_EQ(borders[1].style, BorderStyle::ascii);
    EXPECT_EQ(borders[1].inset, 0) << "the outermost border runs along the box's edge";
}

TEST(BlockFrame, NoLayersMakeNoRing) {
    const BlockFrame frame({});
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(frame.rows() + frame.columns(2) + frame.pixels(), 0);
    EXPECT_TRUE(frame.pictureBorders().empty());
}

struct Blocks : BlockSink {
    std::vector<const BlockFrame*> frames;
    bool ended = false;
    void block(const ArtBlock& block) override { frames.push_back(block.frame); }
    void end() override { ended = true; }
};

TEST(FrameStage, HandsEveryBlockOnWithItsFrameAndTheEnd) {
    Blocks after;
    FrameStage stage({border(BorderStyle::rounded)}, after);
    stage.block(ArtBlock{});
    stage.block(ArtBlock{});
    stage.end();
    ASSERT_EQ(after.frames.size(), 2u);
    ASSERT_NE(after.frames[0], nullptr);
    EXPECT_EQ(after.frames[0], after.frames[1]);
    EXPECT_EQ(after.frames[0]->pictureBorders()[0].style, BorderStyle::rounded);
    EXPECT_TRUE(after.ended);
}

}  // namespace
}  // namespace kitvu
