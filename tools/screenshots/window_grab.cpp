// Writes what an X11 window shows as a PNG file, pixel for pixel as the X server holds it:
// the screenshots of the window presenter are taken with it.
//
//   kitvu_window_grab WINDOW_ID FILE.png

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/png_file.h"

// Last, because Xlib defines macros with common names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The share of a channel mask that a pixel holds, as 0..255.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned long top = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kitvu_window_grab WINDOW_ID FILE.png\n");
        return 2;
    }
    const ::Window window = std::strtoul(argv[1], nullptr, 0);
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        std::fprintf(stderr, "kitvu_window_grab: cannot open the display\n");
        return 1;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) == 0) {
        std::fprintf(stderr, "kitvu_window_grab: no window %s\n", argv[1]);
        return 1;
    }
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "kitvu_window_grab: cannot read window %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(attributes.width) * attributes.height * 3);
    for (int y = 0; y < attributes.height; ++y) {
        for (int column = 0; column < attributes.width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, y);
            rgb.push_back(channel(pixel, image->red_mask));
            rgb.push_back(channel(pixel, image->green_mask));
            rgb.push_back(channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    XCloseDisplay(x);
    if (!kitvu::writeRgbPng(argv[2], attributes.width, attributes.height, rgb)) {
        std::fprintf(stderr, "kitvu_window_grab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
