#include "screen/fixed_screen.h"
namespace kitvu {
void drawFixedScreen(Program&) {}
}  // namespace kitvu
