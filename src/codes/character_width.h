// How many terminal columns a character or a string takes: two for East Asian wide and
// full-width characters, one for the others.
#pragma once

#include <string_view>

namespace kitvu {

bool doubleWidth(char32_t c);

// The columns a terminal gives to s; a byte that is not UTF-8 counts as one column.
int terminalColumns(std::string_view s);

}  // namespace kitvu
