#include "input/name_entry.h"
namespace kitvu {
void runNameEntry(Program&) {}
}  // namespace kitvu
