#include "screen/preview_canvas.h"
namespace kitvu {
void drawPreview(Program&) {}
}  // namespace kitvu
