// Finds and opens the window module the first time the program asks for it: kitvu-window.so
// beside the executable first, as a build folder holds it, then in the installation's library
// folder (<libdir>/kitvu/), found from the executable's own folder so that an installed tree
// can move. The configured prefix is not looked at apart: a program copied away from its tree
// would more likely find a module of another build there. The program itself links none of
// the window's libraries, so a run that never asks loads none of them.
#pragma once

#include <string>

#include "platform/window/window_module.h"

namespace kitvu {

// The module's table; null when no module could be opened. Asked again, the same answer
// without looking again.
const WindowModule* windowModule();

// Why windowModule() is null, for the user: where it was looked for, or why the module that
// was there did not load (its libraries missing, or left over from another build).
std::string windowModuleProblem();

}  // namespace kitvu
