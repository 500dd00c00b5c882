// The one reader of kitvu.fnt for every user that holds the font in memory (kitvu render,
// kitvu font, the page's text box, the icon maker): reads the file whole and checks it is a font.
#pragma once

#include <cstdio>
#include <string>
#include <variant>

#include "font/font_image.h"

namespace kitvu {

// The font in path, or what is wrong with it as one sentence for "kitvu: PATH: reason"
// (the system's reason for a file that cannot be read, or why the bytes are not a font).
std::variant<FontImage, std::string> loadFontImage(const std::string& path);
// The same from a stream open for reading (the front ends open font files themselves, without
// waiting, so that a FIFO or a device is refused before anything is read:
// platform/posix/font_file.h).
std::variant<FontImage, std::string> loadFontImage(std::FILE* file);

}  // namespace kitvu
