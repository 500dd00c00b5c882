// Builds the glyph sources of one request: the typeface chosen for the size (or the file
// given), then fontconfig's fallback for what it lacks, with what the user should be told.
#pragma once

#include "platform/typefaces/typeface_module.h"

namespace kitvu {

TypefaceSources openTypefaceSources(const TypefaceRequest& request);
std::vector<std::string> listInstalledTypefaces(std::string& problem);

}  // namespace kitvu
