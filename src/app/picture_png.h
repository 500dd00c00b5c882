// `kitvu render --format=png`: the one-bit picture of the art as PNG bytes, black ink on
// white, each pixel drawn as `scale` x `scale`, a row at a time so that the enlargement costs
// no memory of its own.
#pragma once

#include <string>

#include "render/color_plan.h"
#include "render/picture_writer.h"

namespace kitvu {

// An empty picture (no text) gives one white pixel, as a PNG cannot be empty. False when the
// picture cannot be made (larger than PNG allows, no memory, no libpng), with `failure` saying
// why for the user and `out` then undefined.
bool encodePicturePng(const OneBitPicture& picture, int scale, std::string& out,
                      std::string& failure);
// The same in colour (RGB): the ink as the plan colours it over the whole picture, the rest
// in its background (white without one).
bool encodeColorPicturePng(const OneBitPicture& picture, int scale, const ColorPlan& plan,
                           std::string& out, std::string& failure);

}  // namespace kitvu
