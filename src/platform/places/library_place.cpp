/*
 * Asks the dynamic loader which file holds this very function and, when that file lies in an
 * installation's library folder, names the program under the same prefix instead.
 */
#include "platform/places/library_place.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif
#include <stdlib.h>

#include <memory>

#include "platform/places/install_dirs.h"

namespace kitvu {

std::string libraryStandIn() {
#ifdef __EMSCRIPTEN__
    return "";
#else
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryStandIn), &info) == 0 ||
        info.dli_fname == nullptr) {
        return "";
    }
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(info.dli_fname, nullptr),
                                                        &::free);
    if (!real) {
        return "";
    }
    const std::string file = real.get();
    const std::string folder = file.substr(0, file.rfind('/'));
    const std::string installed = std::string("/") + install_dirs::libraryFolder;
    // The suffix starts with a slash, so it matches whole folder names: were it "/lib/x", then
    // "/opt/lib/x" leaves "/opt" while "/opt/mylib/x" does not match.
    if (folder.size() > installed.size() &&
        folder.compare(folder.size() - installed.size(), installed.size(), installed) == 0) {
        return folder.substr(0, folder.size() - installed.size()) + "/" +
               install_dirs::programFolder + "/kitvu";
    }
    return file;
#endif
}

}  // namespace kitvu
