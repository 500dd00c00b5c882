// The faces of `kitvu render` that convert whole phrases: simplified (OpenCC's t2s), traditional
// in Taiwan's standard forms (s2tw), Hong Kong's forms (s2hk). Their tables were built from
// OpenCC's configurations and dictionaries with the build (kitvu.faces, tools/mkfaces), and are
// mapped, only when one of these faces is chosen: a run reads the few pages its text leads to,
// where OpenCC loaded its dictionaries whole on every start.
#pragma once

#include <memory>
#include <string>

#include "font/glyph_choice.h"
#include "render/face_stage.h"

namespace kitvu {

// The converter of a face; nullptr for the faces that convert nothing (as-typed, japanese). The
// tables are looked for as the glyph data is (dataFilePlaces, fontPath the font found). A face
// whose tables cannot be opened gives nullptr and `FILE: reason` in `problem`.
std::unique_ptr<FaceConverter> openFaceConverter(FaceChoice face, const std::string& fontPath,
                                                 const std::string& executablePath,
                                                 std::string& problem);

}  // namespace kitvu
