/*
 * Calls OpenCC's functions inside try blocks and turns whatever they throw into a null result,
 * keeping the message when it was the opening that threw.
 */
#include "platform/opencc/opencc_guard.h"

#include <cstring>
#include <exception>

namespace {

void keep(const char* text, char* what, size_t whatSize) {
    if (whatSize == 0) {
        return;
    }
    // strncpy writes no NUL when the text fills the count, hence the next line: with whatSize 4,
    // "abcdef" is kept as "abc".
    std::strncpy(what, text, whatSize - 1);
    what[whatSize - 1] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* kitvu_opencc_guarded_open(
    kitvu_opencc_open_function open, const char* config, char* what, size_t whatSize, int* thrown) {
    *thrown = 0;
    try {
        return open(config);
    } catch (const std::exception& e) {
        keep(e.what(), what, whatSize);
    } catch (...) {
        keep("an exception of an unknown kind", what, whatSize);
    }
    *thrown = 1;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) char* kitvu_opencc_guarded_convert(
    kitvu_opencc_convert_function convert, void* converter, const char* text, size_t length) {
    try {
        return convert(converter, text, length);
    } catch (...) {
        return nullptr;
    }
}
