#include "platform/places/module_places.h"

#include <filesystem>

#include "platform/places/font_search.h"
#include "platform/places/install_dirs.h"

namespace kitvu {

std::vector<std::string> modulePlaces(const std::string& moduleFile) {
    return modulePlaces(moduleFile, runningExecutable());
}

std::vector<std::string> modulePlaces(const std::string& moduleFile, const std::string& program) {
    const std::string file = "/" + moduleFile;
    if (program.empty()) {
        std::vector<std::string> configured{install_dirs::installedModules + file};
        if (std::string(install_dirs::packageModules) != install_dirs::installedModules) {
            configured.push_back(install_dirs::packageModules + file);
        }
        return configured;
    }
    const std::string folder = program.substr(0, program.rfind('/'));
    // Folded by name, as the data folder is: the program's folder need not be there (the
    // library stands in a program at <prefix>/bin/kitvu, and a tree of the library's packages
    // alone has no bin/).
    const std::string installed =
        std::filesystem::path(folder + "/" + install_dirs::modulesFromProgram + file)
            .lexically_normal()
            .string();
    return {folder + file, installed};
}

}  // namespace kitvu
