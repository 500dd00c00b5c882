#include "app/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "app/font_search.h"

namespace kitvu {

namespace {

constexpr const char* moduleFile = KITVU_WINDOW_MODULE_FILE;

struct Found {
    const WindowModule* module = nullptr;
    std::string problem;
};

// Opens one candidate: null with the reason when it is there and does not load; null and no
// reason when it is not there at all.
const WindowModule* open(const std::string& path, std::string& reason) {
    if (::access(path.c_str(), F_OK) != 0) {
        return nullptr;
    }
    // Every symbol bound now, so that a module that cannot work fails here and not in use.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        reason =
            std::string("the window module cannot be loaded: ") + (error != nullptr ? error : path);
        return nullptr;
    }
    using Entry = const WindowModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, windowModuleEntry));
    const WindowModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->version != WindowModule::currentVersion ||
        module->makeDisplay == nullptr) {
        ::dlclose(handle);
        reason = "the window module " + path + " is of another build of kitvu";
        return nullptr;
    }
    return module;  // the handle stays open for the rest of the process
}

Found find() {
    const std::string program = runningExecutable();
    if (program.empty()) {
        return {nullptr, "the window module cannot be found: the program's own folder is unknown"};
    }
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    const std::vector<std::string> places{
        folder + moduleFile, folder + KITVU_WINDOW_MODULE_FROM_PROGRAM "/" + moduleFile};
    Found found;
    for (const std::string& place : places) {
        std::string reason;
        found.module = open(place, reason);
        if (found.module != nullptr) {
            return found;
        }
        if (found.problem.empty()) {
            found.problem = reason;
        }
    }
    if (found.problem.empty()) {
        found.problem = std::string("the window module ") + moduleFile + " is neither at " +
                        places[0] + " nor at " + places[1];
    }
    return found;
}

const Found& found() {
    static const Found once = find();
    return once;
}

}  // namespace

const WindowModule* windowModule() {
    return found().module;
}

std::string windowModuleProblem() {
    return found().problem;
}

}  // namespace kitvu
