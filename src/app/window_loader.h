// Finds and opens the window module the first time the program asks for it: kitvu-window.so
// beside the executable first, as a build folder holds it, then in the installation's library
// folder (<libdir>/kitvu/), found from the executable's own folder so that an installed tree
// can move, and, when the system does not say where the executable is (no /proc), under the
// configured prefix. The program itself links none of the window's libraries, so a run that
// never asks loads none of them.
#pragma once

#include <string>

#include "platform/window/window_module.h"

namespace kitvu {

// The module's table; null when no module could be opened. Asked again, the same answer
// without looking again.
const kitvu_window_table* windowModule();

// Whether a module file is at one of the places, without opening it.
bool windowModuleThere();

// Why windowModule() is null, for the user: where it was looked for and which package brings
// it, or why the module that was there did not load (its libraries missing, or left over from
// another build).
std::string windowModuleProblem();

}  // namespace kitvu
