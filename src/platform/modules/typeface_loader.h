// Finds and opens the typeface module (FreeType and fontconfig) the first time a size or a
// typeface asks for it, at the places the caller gives, as the window's module is found. A run
// at the default size never opens it, so it loads neither library. The module is reached through
// its C table alone; this side makes glyph sources of the program's own C++ out of it.
#pragma once

#include <string>
#include <vector>

#include "platform/modules/module_loader.h"
#include "platform/typefaces/typeface_module.h"
#include "platform/typefaces/typeface_sources.h"

namespace kitvu {

// The module's file name, as the places are made for it.
extern const char* const typefaceModuleFile;

// The module's table, or why there is none, for the user. Looked for at the first call's
// `places`; asked again, the same answer.
const FoundModule<kitvu_typeface_table>& typefaceModule(const std::vector<std::string>& places);

// The sources of `request` from the module; `problem` set when nothing can be drawn as asked.
// Throws std::bad_alloc when the module (or this side) runs out of memory.
TypefaceSources openTypefaces(const kitvu_typeface_table& module, const TypefaceRequest& request);

// The module's listing of the installed CJK families, one a line; false with `problem` said.
bool listTypefaces(const kitvu_typeface_table& module, std::vector<std::string>& lines,
                   std::string& problem);

}  // namespace kitvu
