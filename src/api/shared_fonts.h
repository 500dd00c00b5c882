// The fonts of every renderer of the process, opened once for each font option and face and
// kept to the end of the process: renderers made again and again cost no new mapping, and
// renderers on several threads read the same bytes, which nothing writes.
#pragma once

#include <memory>
#include <string>

#include "batch/render_fonts.h"

namespace kitvu {

// nullptr with `problem` set when the fonts cannot serve; a failure is not kept, so that a
// font put in place later is found.
std::shared_ptr<const LoadedFonts> sharedFonts(const std::string& fontOption, FaceChoice face,
                                               const std::string& programPath,
                                               FontsProblem& problem);

}  // namespace kitvu
