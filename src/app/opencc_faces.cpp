/*
 * Converts text through OpenCC, which is loaded when a converting face is first asked for. Its
 * functions are looked up once into a table that the converters share by reference, while each
 * converter owns the handle its configuration was opened to. The calls that may throw go through
 * guardedOpen and guardedConvert, which use the guard module if it was found and catch the
 * exception here if not. When opening a configuration throws, the dictionaries of the face are
 * tried one at a time, so that the message can name the one at fault.
 */
#include "app/opencc_faces.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <exception>
#include <vector>

#include "app/module_places.h"
#include "platform/opencc/opencc_guard.h"

namespace kitvu {

namespace {

// The few functions of OpenCC's C interface that a conversion needs, looked up at run time, and
// the guard module's calls of them where it is found (see opencc_guard.h).
struct OpenccLibrary {
    using Close = int (*)(void*);
    using Free = void (*)(char*);
    using Error = const char* (*)();

    void* handle = nullptr;
    kitvu_opencc_open_function open = nullptr;
    Close close = nullptr;
    kitvu_opencc_convert_function convert = nullptr;
    Free free = nullptr;
    Error error = nullptr;
    // Set as a pair or both null: findGuard never leaves one without the other, so opening and
    // converting take the same route.
    kitvu_opencc_guarded_open_function guardedOpen = nullptr;
    kitvu_opencc_guarded_convert_function guardedConvert = nullptr;
};

// Takes the first place whose module loads and has both functions. A place that fails in any way
// is passed over without a message, because conversion also works without the guard.
void findGuard(OpenccLibrary& library) {
    for (const std::string& place : modulePlaces(KITVU_OPENCC_MODULE_FILE)) {
        if (::access(place.c_str(), F_OK) != 0) {
            continue;
        }
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            continue;
        }
        library.guardedOpen = reinterpret_cast<kitvu_opencc_guarded_open_function>(
            ::dlsym(handle, KITVU_OPENCC_GUARDED_OPEN));
        library.guardedConvert = reinterpret_cast<kitvu_opencc_guarded_convert_function>(
            ::dlsym(handle, KITVU_OPENCC_GUARDED_CONVERT));
        if (library.guardedOpen != nullptr && library.guardedConvert != nullptr) {
            // The module's handle is not closed here: the two pointers lead into its code and must
            // stay valid for the run.
            return;
        }
        library.guardedOpen = nullptr;
        library.guardedConvert = nullptr;
        ::dlclose(handle);
    }
}

// Gives the one table of the process, or nullptr with `problem` set. The lookup runs once and its
// result is kept, failure included, so a library installed during the run is not noticed; the
// check below runs on each call, so every caller gets the message.
const OpenccLibrary* openccLibrary(std::string& problem) {
    static OpenccLibrary library = [] {
        OpenccLibrary found;
        found.handle = ::dlopen(KITVU_OPENCC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (found.handle != nullptr) {
            found.open =
                reinterpret_cast<kitvu_opencc_open_function>(::dlsym(found.handle, "opencc_open"));
            found.close =
                reinterpret_cast<OpenccLibrary::Close>(::dlsym(found.handle, "opencc_close"));
            found.convert = reinterpret_cast<kitvu_opencc_convert_function>(
                ::dlsym(found.handle, "opencc_convert_utf8"));
            found.free = reinterpret_cast<OpenccLibrary::Free>(
                ::dlsym(found.handle, "opencc_convert_utf8_free"));
            found.error =
                reinterpret_cast<OpenccLibrary::Error>(::dlsym(found.handle, "opencc_error"));
            findGuard(found);
        }
        return found;
    }();
    // All six are required, so code that holds the table calls them without testing for null. The
    // guard's two pointers are optional and are tested where they are used.
    if (library.handle == nullptr || library.open == nullptr || library.close == nullptr ||
        library.convert == nullptr || library.free == nullptr || library.error == nullptr) {
        problem = std::string(KITVU_OPENCC_LIBRARY) + ": cannot be loaded (install OpenCC)";
        return nullptr;
    }
    return &library;
}

// Without the guard module (a test program, which runs on the shared run-time as OpenCC does)
// the exception is caught here.
char* guardedConvert(const OpenccLibrary& library, void* converter, const std::string& run) {
    if (library.guardedConvert != nullptr) {
        return library.guardedConvert(library.convert, converter, run.data(), run.size());
    }
    try {
        return library.convert(converter, run.data(), run.size());
    } catch (...) {
        return nullptr;
    }
}

// Returns what opencc_open returned, its failure value included, which openConfig sorts out. If an
// exception was caught, `thrown` is true and `what` holds its text.
void* guardedOpen(const OpenccLibrary& library, const std::string& config, std::string& what,
                  bool& thrown) {
    if (library.guardedOpen != nullptr) {
        char text[512];
        int threw = 0;
        void* converter =
            library.guardedOpen(library.open, config.c_str(), text, sizeof text, &threw);
        thrown = threw != 0;
        // The buffer starts uninitialised and is read only when the guard reports an exception.
        if (thrown) {
            what = text;
        }
        return converter;
    }
    thrown = false;
    try {
        return library.open(config.c_str());
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception of an unknown kind";
    }
    thrown = true;
    return nullptr;
}

// Owns `converter_` and closes it at the end. The library reference stays good because it points
// to the static table in openccLibrary.
class OpenccConverter final : public FaceConverter {
  public:
    OpenccConverter(const OpenccLibrary& library, void* converter)
        : library_(library), converter_(converter) {}
    ~OpenccConverter() override { library_.close(converter_); }
    OpenccConverter(const OpenccConverter&) = delete;
    OpenccConverter& operator=(const OpenccConverter&) = delete;

    std::string convert(const std::string& run) const override {
        char* converted = guardedConvert(library_, converter_, run);
        if (converted == nullptr) {
            return run;  // OpenCC fails only on what it cannot read: show the text as typed
        }
        // The result is OpenCC's allocation, so it is copied first and then given back through
        // OpenCC's own free function.
        std::string out(converted);
        library_.free(converted);
        return out;
    }

  private:
    const OpenccLibrary& library_;
    void* converter_;
};

struct FaceConfig {
    const char* file;
    // The dictionaries the configuration names, in the order OpenCC loads them.
    std::vector<const char*> dictionaries;
};

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: the bytes of UTF-8 above 0x7F would be
            // negative there and be taken for control bytes.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Opens `config`; nullptr with OpenCC's reason, or with what the dictionary's reader threw (its
// C interface lets marisa's exceptions through).
void* openConfig(const OpenccLibrary& library, const std::string& config, std::string& error,
                 bool& thrown) {
    void* converter = guardedOpen(library, config, error, thrown);
    if (thrown) {
        return nullptr;
    }
    // opencc_open reports failure as the pointer value -1, not as null; null is refused too, so
    // that callers need only test for nullptr.
    if (converter != reinterpret_cast<void*>(-1) && converter != nullptr) {
        return converter;
    }
    // OpenCC's own error text is asked for only when nothing was thrown; after an exception
    // `error` already holds the exception's text.
    error = library.error();
    return nullptr;
}

// Where OpenCC finds a dictionary that a configuration names: in the current folder first,
// then beside the configuration.
std::string dictionaryPath(const std::string& name) {
    if (::access(name.c_str(), R_OK) == 0) {
        return name;
    }
    return std::string(KITVU_OPENCC_DATA) + "/" + name;
}

// Which dictionary of `face` cannot be read: each is opened alone, in OpenCC's order, through a
// configuration in memory that names it and nothing else. The configuration's own path when
// none fails alone (or no such configuration can be made).
std::string damagedDictionary(const OpenccLibrary& library, const FaceConfig& face,
                              const std::string& configPath) {
    for (const char* name : face.dictionaries) {
        const std::string path = dictionaryPath(name);
        // The same dictionary serves for segmentation and for conversion, since a configuration
        // needs both parts.
        const std::string dictionary = "{\"type\":\"ocd2\",\"file\":" + jsonString(path) + "}";
        const std::string probe =
            "{\"name\":\"probe\",\"segmentation\":{\"type\":\"mmseg\",\"dict\":" + dictionary +
            "},\"conversion_chain\":[{\"dict\":" + dictionary + "}]}";
        const int fd = ::memfd_create("kitvu-opencc-probe", MFD_CLOEXEC);
        if (fd < 0) {
            break;
        }
        const bool written =
            ::write(fd, probe.data(), probe.size()) == static_cast<ssize_t>(probe.size());
        std::string error;
        bool thrown = false;
        void* converter = nullptr;
        if (written) {
            // Opening the descriptor's /proc path makes a new open file that starts at offset 0,
            // although the write left `fd` at the end. The descriptor must stay open until this
            // call is done, as the path exists only that long.
            converter = openConfig(library, "/proc/self/fd/" + std::to_string(fd), error, thrown);
        }
        ::close(fd);
        if (converter != nullptr) {
            library.close(converter);
        } else if (thrown) {
            return path;
        }
    }
    return configPath;
}

}  // namespace

std::unique_ptr<FaceConverter> openFaceConverter(FaceChoice face, std::string& problem) {
    static const FaceConfig simplified{"t2s.json", {"TSPhrases.ocd2", "TSCharacters.ocd2"}};
    static const FaceConfig traditional{"s2tw.json",
                                        {"STPhrases.ocd2", "STCharacters.ocd2", "TWVariants.ocd2"}};
    static const FaceConfig hongkong{"s2hk.json",
                                     {"STPhrases.ocd2", "STCharacters.ocd2", "HKVariants.ocd2"}};
    const FaceConfig* config = nullptr;
    switch (face) {
        case FaceChoice::simplified:
            config = &simplified;
            break;
        case FaceChoice::traditional:
            config = &traditional;
            break;
        case FaceChoice::hongkong:
            config = &hongkong;
            break;
        case FaceChoice::asTyped:
        case FaceChoice::japanese:
            // `problem` is left untouched here, which lets a caller tell a face without conversion
            // from one that failed.
            return nullptr;
    }
    const OpenccLibrary* library = openccLibrary(problem);
    if (library == nullptr) {
        return nullptr;
    }
    const std::string path = std::string(KITVU_OPENCC_DATA) + "/" + config->file;
    std::string error;
    bool thrown = false;
    void* converter = openConfig(*library, path, error, thrown);
    if (converter == nullptr) {
        // For the simplified face, if TSPhrases.ocd2 opens alone and TSCharacters.ocd2 throws, the
        // message begins with the path of the latter; if neither throws alone, it begins with the
        // path of t2s.json. A failure without an exception skips the probes.
        problem = thrown ? damagedDictionary(*library, *config, path) +
                               ": not an OpenCC dictionary (" + error + ")"
                         : path + ": OpenCC cannot load it: " + error;
        return nullptr;
    }
    return std::make_unique<OpenccConverter>(*library, converter);
}

}  // namespace kitvu
