#include "input/symbol_selector.h"
namespace kitvu {
void runSymbolSelector(Program&) {}
}  // namespace kitvu
