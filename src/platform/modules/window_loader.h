// Finds and opens the window module, kitvu-window.so, the first time the program asks for it,
// at the places the caller gives (the program's module places). The program itself links none
// of the window's libraries, so a run that never asks loads none of them.
#pragma once

#include <string>
#include <vector>

#include "platform/modules/module_loader.h"
#include "platform/window/window_module.h"

namespace kitvu {

// The module's file name, as the places are made for it.
extern const char* const windowModuleFile;

// The module's table, or why there is none for the user: where it was looked for and which
// package brings it, or why the module that was there did not load (its libraries missing, or
// left over from another build). Looked for at the first call's `places`; asked again, the
// same answer without looking again.
const FoundModule<kitvu_window_table>& windowModule(const std::vector<std::string>& places);

}  // namespace kitvu
