#include "core/file_access.h"
namespace kitvu {
std::string completePath(Program&, std::string_view name, bool*) {
    return std::string(name);
}
void openBinary(Program&, std::string_view, std::int16_t) {}
void seekTo(Program&, std::int16_t, std::int32_t) {}
void readBytes(Program&, std::int16_t, std::uint8_t* d, std::int16_t c) {
    for (int i = 0; i < c; ++i)
        d[i] = 0;
}
void writeBytes(Program&, std::int16_t, const std::uint8_t*, std::int16_t) {}
void deleteFile(Program&, std::string_view) {}
void closeFile(Program&, std::int16_t) {}
void closeAllFiles(Program&) {}
std::uint8_t readByte(Program& p, std::int16_t n) {
    std::uint8_t b = 0;
    readBytes(p, n, &b, 1);
    return b;
}
std::int16_t readWord(Program& p, std::int16_t n) {
    std::uint8_t b[2];
    readBytes(p, n, b, 2);
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}
void writeByte(Program& p, std::int16_t n, std::uint8_t v) {
    writeBytes(p, n, &v, 1);
}
}  // namespace kitvu
