// Finds and opens the window module, kitvu-window.so, the first time the program asks for it,
// in the places of app/module_places.h. The program itself links none of the window's
// libraries, so a run that never asks loads none of them.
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
