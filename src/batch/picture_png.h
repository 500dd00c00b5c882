// `kitvu render --format=png`: the records of the picture writer (render/picture_writer.h),
// kept in a file until the widest line and the height are known, encoded as one PNG: each
// block in its frames (padding, borders) below the one before, as wide as the widest, each
// pixel drawn as `scale` x `scale`, made and compressed a row at a time so that memory stays
// flat for any height or width. The art's colours choose the kind of file: black on white is
// one-bit grey, two colours a one-bit palette, a plan of at most 256 colours with the paper an
// eight-bit palette, more RGB.
#pragma once

#include <string>
#include <vector>

#include "render/color_plan.h"
#include "render/effect_options.h"
#include "render/picture_writer.h"

namespace kitvu {

struct PicturePngOptions {
    int scale = 1;
    bool invert = false;  // ink and paper swapped over the whole picture
    int lineGap = 0;      // pixel rows between blocks, but for vertical text's pages
    bool vertical = false;
    std::vector<FrameLayer> frames;
    ColorOptions color;
    int threads = 1;  // that compress the rows, at most
};

struct PngOutcome {
    enum class Kind {
        written,
        readerGone,   // standard output's reader went away: a quiet end
        cannotMake,   // `why` says why
        readFailed,   // of the records (`error`)
        writeFailed,  // of the PNG (`error`)
    };
    Kind kind = Kind::written;
    std::string why;
    int error = 0;
};

// Encodes the records that `records` holds from its start to `end` into a PNG written to the
// descriptor `out`. No records give one blank pixel, as a PNG cannot be empty.
PngOutcome writePicturePng(int records, long long end, const PicturePngOptions& options, int out);

}  // namespace kitvu
