// A C library opened at run time by its file name (a soname such as "libz.so.1", or a path),
// with every symbol bound at once, so that a library that cannot work fails when it is opened
// rather than in use. A failure keeps its reason (the loader's own words) for the user. The
// library stays loaded for the rest of the process unless close() is called: what it gave out
// (tables, functions) may be in use anywhere.
#pragma once

#include <string>

namespace kitvu {

class RuntimeLibrary {
  public:
    // Opens `file`; opened() is false and problem() says why when it cannot be.
    static RuntimeLibrary open(const std::string& file);

    RuntimeLibrary() = default;

    bool opened() const { return handle_ != nullptr; }
    // Why open() or the last symbol() failed; "" when nothing did.
    const std::string& problem() const { return problem_; }

    // The library's function or object `name` as type F (a pointer type); null, with the
    // reason kept, when the library is not open or has no such symbol.
    template <typename F>
    F symbol(const char* name) {
        return reinterpret_cast<F>(address(name));
    }

    // Unloads the library; what it gave out must no longer be in use.
    void close();

  private:
    void* address(const char* name);

    void* handle_ = nullptr;
    std::string problem_;
};

// The functions of a library that the program calls as if linked, forwarded to the library
// opened the first time one of them is called: `library` gives the one shared copy (a function
// holding a static RuntimeLibrary), `declared` is the program's declaration of the function,
// looked up by `name` once. Null when the library or the function is not there.
template <auto declared>
auto forwardedTo(RuntimeLibrary& (*library)(), const char* name) {
    static const auto found = library().template symbol<decltype(declared)>(name);
    return found;
}

}  // namespace kitvu
