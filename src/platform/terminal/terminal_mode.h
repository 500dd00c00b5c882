// How the terminal presenter shows the surface: kitty graphics, sixel, or text cells; automatic
// asks the terminal which it understands.
#pragma once

namespace kitvu {

enum class TerminalMode { automatic, kitty, sixel, cells };

}  // namespace kitvu
