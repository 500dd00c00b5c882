#include "font/title_list.h"
namespace kitvu {
void loadTitleList(Program&) {}
}  // namespace kitvu
