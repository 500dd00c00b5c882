// Where a program would stand for the kitvu library that holds this code, so that the library
// finds the font, its data and its modules at the places the program finds them from its own
// file: a library installed in <prefix>/lib/<multiarch>/ stands for <prefix>/bin/kitvu; one
// anywhere else (a build folder, beside the program) stands for itself, and the files beside
// it are found. Code linked into a program stands for that program. Empty when the system does
// not say.
#pragma once

#include <string>

namespace kitvu {

std::string libraryStandIn();

}  // namespace kitvu
