#include "render/svg_writer.h"

#include <algorithm>
#include <cstdio>

namespace kitvu {

namespace {

bool inked(const PlacedGlyph& glyph, int height, int row, int x, bool invert) {
    const bool set = row < height && ((glyph.rows[row * glyph.stride + x / 8] >> (7 - x % 8)) & 1);
    return set != invert;
}

}  // namespace

bool SvgWriter::rowShowsInk(const ArtBlock& block, int row) const {
    for (const PlacedGlyph& glyph : block.glyphs) {
        for (int x = 0; x < glyph.width; ++x) {
            if (inked(glyph, block.height, row, x, options_.invert)) {
                return true;
            }
        }
    }
    return false;
}

void SvgWriter::block(const ArtBlock& block) {
    int top = 0;
    int bottom = block.height;
    if (options_.trim) {
        while (top < bottom && !rowShowsInk(block, top)) {
            ++top;
        }
        while (bottom > top && !rowShowsInk(block, bottom - 1)) {
            --bottom;
        }
    }
    const int padding = block.leftPadding;
    int lineWidth = padding + block.width;
    if (block.wrapWidth > 0 && options_.align != RenderAlign::left) {
        lineWidth = std::max(lineWidth, block.wrapWidth);
    }
    char rect[96];
    auto addRun = [&](int start, int y, int end) {
        std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\"/>\n",
                      start, y, end - start);
        shapes_ += rect;
    };
    for (int row = top; row < bottom; ++row) {
        const int y = height_ + row - top;
        int x = padding;
        int runStart = -1;
        for (const PlacedGlyph& glyph : block.glyphs) {
            for (int px = 0; px < glyph.width; ++px, ++x) {
                const bool ink = inked(glyph, block.height, row, px, options_.invert);
                if (ink && runStart < 0) {
                    runStart = x;
                } else if (!ink && runStart >= 0) {
                    addRun(runStart, y, x);
                    runStart = -1;
                }
            }
        }
        if (runStart >= 0) {
            addRun(runStart, y, x);
        }
    }
    width_ = std::max(width_, lineWidth);
    height_ += bottom - top;
}

void SvgWriter::finish() {
    char header[320];
    std::snprintf(header, sizeof header,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\" fill=\"#000\">\n",
                  width_, height_, width_, height_);
    out() += header;
    out() += shapes_;
    out() += "</svg>\n";
    shapes_.clear();
}

}  // namespace kitvu
