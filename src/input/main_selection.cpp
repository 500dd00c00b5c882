#include "input/main_selection.h"
namespace kitvu {
void runMainSelection(Program&) {}
}  // namespace kitvu
