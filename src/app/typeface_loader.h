// Finds and opens the typeface module (FreeType and fontconfig) the first time a size or a
// typeface asks for it, as the window's module is found: beside the executable first, as a
// build folder holds it, then in the installation's library folder found from the
// executable's own folder. A run at the default size never opens it, so it loads neither
// library.
#pragma once

#include <string>

#include "platform/typefaces/typeface_module.h"

namespace kitvu {

// The module's table; null when no module could be opened. Asked again, the same answer.
const TypefaceModule* typefaceModule();

// Why typefaceModule() is null, for the user.
std::string typefaceModuleProblem();

}  // namespace kitvu
