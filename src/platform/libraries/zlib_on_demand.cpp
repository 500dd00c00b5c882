// The functions of zlib that the program calls (its PNG encoder), each opening the library the
// first time it is called: only a run that writes a PNG or sends a kitty picture loads zlib,
// so that every other start is spared loading it. Without zlib on the system, compress2 fails,
// as on a lack of memory, and deflateInit2_ says Z_VERSION_ERROR. A new call of zlib in the
// program needs its forwarder here; the link says so.
#include <zlib.h>

#include "platform/libraries/runtime_library.h"

namespace {

kitvu::RuntimeLibrary& zlib() {
    static kitvu::RuntimeLibrary library = kitvu::RuntimeLibrary::open("libz.so.1");
    return library;
}

}  // namespace

#define KITVU_REAL(name) kitvu::forwardedTo<&::name>(zlib, #name)

extern "C" {

uLong compressBound(uLong sourceLength) {
    // zlib's own bound for its default settings; needed before the library is, and exact
    // enough for the buffer compress2 is given.
    const auto function = KITVU_REAL(compressBound);
    return function != nullptr ? function(sourceLength)
                               : sourceLength + (sourceLength >> 12) + (sourceLength >> 14) +
                                     (sourceLength >> 25) + 13;
}

int compress2(Bytef* destination, uLongf* destinationLength, const Bytef* source,
              uLong sourceLength, int level) {
    const auto function = KITVU_REAL(compress2);
    return function != nullptr
               ? function(destination, destinationLength, source, sourceLength, level)
               : Z_MEM_ERROR;
}

uLong crc32(uLong crc, const Bytef* bytes, uInt length) {
    const auto function = KITVU_REAL(crc32);
    return function != nullptr ? function(crc, bytes, length) : 0;
}

int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel,
                  int strategy, const char* version, int streamSize) {
    const auto function = KITVU_REAL(deflateInit2_);
    return function != nullptr ? function(stream, level, method, windowBits, memLevel, strategy,
                                          version, streamSize)
                               : Z_VERSION_ERROR;
}

// The others are called only on a stream that deflateInit2_ made, so the library is there.
int deflate(z_streamp stream, int flush) {
    return KITVU_REAL(deflate)(stream, flush);
}

int deflateEnd(z_streamp stream) {
    return KITVU_REAL(deflateEnd)(stream);
}

int deflateSetDictionary(z_streamp stream, const Bytef* dictionary, uInt length) {
    return KITVU_REAL(deflateSetDictionary)(stream, dictionary, length);
}

uLong adler32(uLong adler, const Bytef* bytes, uInt length) {
    return KITVU_REAL(adler32)(adler, bytes, length);
}

uLong adler32_combine(uLong first, uLong second, z_off_t secondLength) {
    return KITVU_REAL(adler32_combine)(first, second, secondLength);
}

}  // extern "C"
