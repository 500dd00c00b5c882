/*
 * Holds one OpenCC converter for the life of the object, so many texts can go through a single
 * open. Any failure ends the process with OpenCC's own message.
 */
#include "support/opencc_reference.h"

#include <opencc/opencc.h>

#include <cstdio>
#include <cstdlib>

namespace kitvu::test {

std::string openccDataFolder() {
    return KITVU_OPENCC_DATA_DIR;
}

OpenccReference::OpenccReference(const std::string& name) {
    const std::string config = openccDataFolder() + "/" + name + ".json";
    converter_ = opencc_open(config.c_str());
    // opencc_open answers a failure with -1 cast to a pointer, so a null check would miss it.
    if (converter_ == reinterpret_cast<void*>(-1)) {
        std::fprintf(stderr, "%s: OpenCC cannot open it: %s\n", config.c_str(), opencc_error());
        std::abort();
    }
}

OpenccReference::~OpenccReference() {
    opencc_close(converter_);
}

std::string OpenccReference::convert(const std::string& text) const {
    char* converted = opencc_convert_utf8(converter_, text.data(), text.size());
    if (converted == nullptr) {
        std::fprintf(stderr, "OpenCC cannot convert: %s\n", opencc_error());
        std::abort();
    }
    std::string out(converted);
    // OpenCC allocated this buffer, so it goes back through OpenCC's own function, after the copy
    // is taken.
    opencc_convert_utf8_free(converted);
    return out;
}

}  // namespace kitvu::test
