#include "app/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "app/module_places.h"

namespace kitvu {

namespace {

constexpr const char* moduleFile = KITVU_WINDOW_MODULE_FILE;

struct Found {
    const kitvu_window_table* module = nullptr;
    std::string problem;
};

// Every entry of the table is there, in a table at least as large as this build's.
bool complete(const kitvu_window_table& table) {
    return table.version == KITVU_WINDOW_TABLE_VERSION &&
           table.tableSize >= sizeof(kitvu_window_table) && table.canOpenDisplay != nullptr &&
           table.open != nullptr && table.close != nullptr && table.present != nullptr &&
           table.nextEvent != nullptr && table.wait != nullptr && table.ended != nullptr &&
           table.bell != nullptr && table.nativeWindow != nullptr;
}

// Opens one candidate: null with the reason when it is there and does not load; null and no
// reason when it is not there at all.
const kitvu_window_table* open(const std::string& path, std::string& reason) {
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
    const auto entry = reinterpret_cast<kitvu_window_entry>(::dlsym(handle, KITVU_WINDOW_ENTRY));
    const kitvu_window_table* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || !complete(*module)) {
        ::dlclose(handle);
        reason = "the window module " + path + " is of another build of kitvu";
        return nullptr;
    }
    return module;  // the handle stays open for the rest of the process
}

Found find() {
    const std::vector<std::string> candidates = modulePlaces(moduleFile);
    Found found;
    for (const std::string& place : candidates) {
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
        found.problem = std::string("the window module ") + moduleFile + " " +
                        notFoundAt(candidates) + " (the package kitvu-window brings it)";
    }
    return found;
}

const Found& found() {
    static const Found once = find();
    return once;
}

}  // namespace

bool windowModuleThere() {
    for (const std::string& place : modulePlaces(moduleFile)) {
        if (::access(place.c_str(), F_OK) == 0) {
            return true;
        }
    }
    return false;
}

const kitvu_window_table* windowModule() {
    return found().module;
}

std::string windowModuleProblem() {
    return found().problem;
}

}  // namespace kitvu
