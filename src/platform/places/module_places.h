// Where the program looks for one of its modules (the window, the typefaces), in order: beside
// the executable, as a build folder holds them; then the installation's module folder
// (lib/<multiarch>/kitvu/), found from the executable's own folder so that an installed tree
// can move. When the system does not say where the executable is (no /proc, as in a chroot),
// the module folders of the configured prefix and of the packages (/usr) stand in. The
// configured prefix is not looked at otherwise: a program copied away from its tree would
// more likely find a module of another build there.
#pragma once

#include <string>
#include <vector>

namespace kitvu {

std::vector<std::string> modulePlaces(const std::string& moduleFile);
// The same as seen from `programPath` in place of the running program (empty: not known).
std::vector<std::string> modulePlaces(const std::string& moduleFile,
                                      const std::string& programPath);

}  // namespace kitvu
