#include "display/display_surface.h"
namespace kitvu {
DisplaySurface::DisplaySurface() {
    cellCodes_.fill(noCode);
}
void DisplaySurface::setScreenMode() {}
void DisplaySurface::clearScreen() {}
void DisplaySurface::restoreScreenMode() {}
bool DisplaySurface::moveTextCursor(std::int16_t, std::int16_t) {
    return true;
}
void DisplaySurface::writeText(std::string_view) {}
void DisplaySurface::writeTextLine(std::string_view) {}
void DisplaySurface::drawLine(int, int, int, int, int) {}
void DisplaySurface::drawBox(int, int, int, int, int) {}
void DisplaySurface::fillBox(int, int, int, int, int) {}
bool DisplaySurface::putImage(int, int, int, int, std::span<const std::uint8_t>) {
    return true;
}
void DisplaySurface::writeConsole(std::string_view) {}
}  // namespace kitvu
