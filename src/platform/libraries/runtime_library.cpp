#include "platform/libraries/runtime_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kitvu {

namespace {

// dlerror's text is kept per thread until the next call of the loader on that thread; the lock
// keeps two threads that open libraries at once from reading each other's.
std::mutex& loaderLock() {
    static std::mutex lock;
    return lock;
}

std::string lastError(const std::string& otherwise) {
    const char* error = ::dlerror();
    return error != nullptr ? error : otherwise;
}

}  // namespace

RuntimeLibrary RuntimeLibrary::open(const std::string& file) {
    RuntimeLibrary library;
    const std::lock_guard<std::mutex> held(loaderLock());
    library.handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.handle_ == nullptr) {
        library.problem_ = lastError(file + " cannot be loaded");
    }
    return library;
}

void* RuntimeLibrary::address(const char* name) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> held(loaderLock());
    ::dlerror();
    void* found = ::dlsym(handle_, name);
    if (found == nullptr) {
        problem_ = lastError(std::string("no symbol ") + name);
    }
    return found;
}

void RuntimeLibrary::close() {
    if (handle_ != nullptr) {
        const std::lock_guard<std::mutex> held(loaderLock());
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace kitvu
