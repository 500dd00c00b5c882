#include "font/glyph_addressing.h"
namespace kitvu {
GlyphNumber glyphFromCode(int, int) {
    return 0;
}
std::int32_t glyphPosition(const Program&, GlyphNumber, std::int16_t) {
    return 1;
}
}  // namespace kitvu
