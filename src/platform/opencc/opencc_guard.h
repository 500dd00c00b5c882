// The C seam of kitvu-opencc.so: OpenCC's opening and conversion called from code that runs on
// the same C++ run-time as OpenCC, so that what OpenCC and its dictionary reader throw (marisa's
// exceptions come through its C interface) is caught there. The program carries a run-time of
// its own, which cannot catch exceptions thrown on another. The calls take OpenCC's functions,
// as the program looked them up, so that the module itself links nothing of OpenCC.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* (*kitvu_opencc_open_function)(const char* config);
typedef char* (*kitvu_opencc_convert_function)(void* converter, const char* text, size_t length);

// open(config); on an exception nullptr, with *thrown set and its what() in `what` (cut to
// whatSize, always ended by NUL). Any other result of open is given back as it is.
typedef void* (*kitvu_opencc_guarded_open_function)(kitvu_opencc_open_function open,
                                                    const char* config, char* what, size_t whatSize,
                                                    int* thrown);
// convert(converter, text, length); nullptr on an exception.
typedef char* (*kitvu_opencc_guarded_convert_function)(kitvu_opencc_convert_function convert,
                                                       void* converter, const char* text,
                                                       size_t length);

#define KITVU_OPENCC_GUARDED_OPEN "kitvu_opencc_guarded_open"
#define KITVU_OPENCC_GUARDED_CONVERT "kitvu_opencc_guarded_convert"

#ifdef __cplusplus
}
#endif
