/*
 * Opens OpenCC at run time and wraps one of its converters as a FaceConverter. openFaceConverter
 * picks the configuration for the face, gets the function table from openccLibrary, and passes the
 * opened converter to an OpenccConverter, which closes it when destroyed. The table is a static
 * that all converters share by reference, and the library is not unloaded, so its function
 * pointers stay good for as long as a converter uses them.
 */
#include "app/opencc_faces.h"

#include <dlfcn.h>

namespace kitvu {

namespace {

// The few functions of OpenCC's C interface that a conversion needs, looked up at run time.
struct OpenccLibrary {
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Convert = char* (*)(void*, const char*, std::size_t);
    using Free = void (*)(char*);
    using Error = const char* (*)();

    void* handle = nullptr;
    Open open = nullptr;
    Close close = nullptr;
    Convert convert = nullptr;
    Free free = nullptr;
    Error error = nullptr;
};

const OpenccLibrary* openccLibrary(std::string& problem) {
    // Loaded once, on the first call. A failure is kept as well: later calls do not try again, but
    // report the same problem.
    static OpenccLibrary library = [] {
        OpenccLibrary found;
        found.handle = ::dlopen(KITVU_OPENCC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (found.handle != nullptr) {
            found.open =
                reinterpret_cast<OpenccLibrary::Open>(::dlsym(found.handle, "opencc_open"));
            found.close =
                reinterpret_cast<OpenccLibrary::Close>(::dlsym(found.handle, "opencc_close"));
            found.convert = reinterpret_cast<OpenccLibrary::Convert>(
                ::dlsym(found.handle, "opencc_convert_utf8"));
            found.free = reinterpret_cast<OpenccLibrary::Free>(
                ::dlsym(found.handle, "opencc_convert_utf8_free"));
            found.error =
                reinterpret_cast<OpenccLibrary::Error>(::dlsym(found.handle, "opencc_error"));
        }
        return found;
    }();
    // All or nothing: a library that lacks even one of the functions counts as not loaded, so the
    // callers use the pointers without checking them.
    if (library.handle == nullptr || library.open == nullptr || library.close == nullptr ||
        library.convert == nullptr || library.free == nullptr || library.error == nullptr) {
        problem = std::string(KITVU_OPENCC_LIBRARY) + ": cannot be loaded (install OpenCC)";
        return nullptr;
    }
    return &library;
}

// Owns the converter handle. It cannot be copied, as two owners would close the same handle twice.
class OpenccConverter final : public FaceConverter {
  public:
    OpenccConverter(const OpenccLibrary& library, void* converter)
        : library_(library), converter_(converter) {}
    ~OpenccConverter() override { library_.close(converter_); }
    OpenccConverter(const OpenccConverter&) = delete;
    OpenccConverter& operator=(const OpenccConverter&) = delete;

    std::string convert(const std::string& run) const override {
        char* converted = library_.convert(converter_, run.data(), run.size());
        if (converted == nullptr) {
            return run;  // OpenCC fails only on what it cannot read: show the text as typed
        }
        // The result is copied first, then given back through OpenCC's own free function, because
        // the library allocated it.
        std::string out(converted);
        library_.free(converted);
        return out;
    }

  private:
    const OpenccLibrary& library_;
    void* converter_;
};

}  // namespace

std::unique_ptr<FaceConverter> openFaceConverter(FaceChoice face, std::string& problem) {
    const char* config = nullptr;
    switch (face) {
        case FaceChoice::simplified:
            config = "t2s.json";
            break;
        case FaceChoice::traditional:
            config = "s2tw.json";
            break;
        case FaceChoice::hongkong:
            config = "s2hk.json";
            break;
        // No conversion is needed here: `problem` stays untouched, which is how a caller tells
        // this nullptr from a failure. OpenCC is not loaded either.
        case FaceChoice::asTyped:
        case FaceChoice::japanese:
            return nullptr;
    }
    const OpenccLibrary* library = openccLibrary(problem);
    if (library == nullptr) {
        return nullptr;
    }
    const std::string path = std::string(KITVU_OPENCC_DATA) + "/" + config;
    void* converter = library->open(path.c_str());
    // opencc_open reports failure with the pointer value -1, not with null, so a test for null
    // alone would let a bad handle through.
    if (converter == reinterpret_cast<void*>(-1) || converter == nullptr) {
        problem = path + ": OpenCC cannot load it: " + library->error();
        return nullptr;
    }
    return std::make_unique<OpenccConverter>(*library, converter);
}

}  // namespace kitvu
