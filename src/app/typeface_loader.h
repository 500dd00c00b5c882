// Finds and opens the typeface module (FreeType and fontconfig) the first time a size or a
// typeface asks for it, as the window's module is found: beside the executable first, as a
// build folder holds it, then in the installation's library folder found from the
// executable's own folder. A run at the default size never opens it, so it loads neither
// library. The module is reached through its C table alone; this side makes glyph sources of
// the program's own C++ out of it.
#pragma once

#include <string>
#include <vector>

#include "platform/typefaces/typeface_module.h"
#include "platform/typefaces/typeface_sources.h"

namespace kitvu {

// The module's table; null when no module could be opened. Asked again, the same answer.
const kitvu_typeface_table* typefaceModule();

// Why typefaceModule() is null, for the user.
std::string typefaceModuleProblem();

// The sources of `request` from the module; `problem` set when nothing can be drawn as asked.
// Throws std::bad_alloc when the module (or this side) runs out of memory.
TypefaceSources openTypefaces(const kitvu_typeface_table& module, const TypefaceRequest& request);

// The module's listing of the installed CJK families, one a line; false with `problem` said.
bool listTypefaces(const kitvu_typeface_table& module, std::vector<std::string>& lines,
                   std::string& problem);

}  // namespace kitvu
