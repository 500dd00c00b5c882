// The faces of `kitvu render` that convert whole phrases, through OpenCC: simplified (t2s),
// traditional in Taiwan's standard forms (s2tw), Hong Kong's forms (s2hk). OpenCC and its
// dictionaries are opened at run time, and only when one of these faces is chosen, so that a
// run without them starts as fast as before.
#pragma once

#include <memory>
#include <string>

#include "font/glyph_choice.h"
#include "render/face_stage.h"

namespace kitvu {

// The converter of a face; nullptr for the faces that convert nothing (as-typed, japanese).
// A face whose converter cannot be opened gives nullptr and the reason in `problem`.
std::unique_ptr<FaceConverter> openFaceConverter(FaceChoice face, std::string& problem);

}  // namespace kitvu
