#include "input/face_selector.h"
namespace kitvu {
void runFaceSelector(Program&) {}
}  // namespace kitvu
