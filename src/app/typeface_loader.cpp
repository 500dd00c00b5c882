/*
 * Loads the typeface module as a shared library, trying each place in turn, and hands out its
 * table of functions. The search runs once, on the first question; both public functions answer
 * from its stored result.
 */
#include "app/typeface_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "app/module_places.h"

namespace kitvu {

namespace {

constexpr const char* moduleFile = KITVU_TYPEFACE_MODULE_FILE;

// A problem from an earlier place may remain beside a module found later, so test module first.
struct Found {
    const TypefaceModule* module = nullptr;
    std::string problem;
};

// Null with reason left empty means no file is there; null with a reason means the file was
// unusable.
const TypefaceModule* open(const std::string& path, std::string& reason) {
    if (::access(path.c_str(), F_OK) != 0) {
        return nullptr;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        reason = std::string("the typeface module cannot be loaded: ") +
                 (error != nullptr ? error : path);
        return nullptr;
    }
    using Entry = const TypefaceModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, typefaceModuleEntry));
    const TypefaceModule* module = entry != nullptr ? entry() : nullptr;
    // The version is compared before the function pointers are read, since another version may lay
    // out the table differently.
    if (module == nullptr || module->version != TypefaceModule::currentVersion ||
        module->openTypeface == nullptr || module->listTypefaces == nullptr) {
        ::dlclose(handle);
        reason = "the typeface module " + path + " is of another build of kitvu";
        return nullptr;
    }
    return module;  // open for the rest of the process: its sources run on its code
}

Found find() {
    const std::vector<std::string> places = modulePlaces(moduleFile);
    Found found;
    for (const std::string& place : places) {
        std::string reason;
        found.module = open(place, reason);
        if (found.module != nullptr) {
            return found;
        }
        // The first reason is kept, so a module that is present but unusable is reported rather
        // than "not found".
        if (found.problem.empty()) {
            found.problem = reason;
        }
    }
    if (found.problem.empty()) {
        found.problem = std::string("the typeface module ") + moduleFile +
                        " (sizes other than 16 and typefaces) " + notFoundAt(places);
    }
    return found;
}

const Found& found() {
    static const Found once = find();
    return once;
}

}  // namespace

const TypefaceModule* typefaceModule() {
    return found().module;
}

std::string typefaceModuleProblem() {
    return found().problem;
}

}  // namespace kitvu
