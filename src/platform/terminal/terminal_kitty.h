// Shows the surface through the kitty graphics protocol: one image per text row band (640 x 16
// pixels, times the picture's scale), placed at the band's exact pixel position whatever the
// terminal's cell size, each with an id of its own, so that a changed band replaces its old
// image. A small change, such as a blink of a cursor box, goes as an image of its own rectangle
// laid over the bands. The pixels are scaled in the image itself, so that every surface pixel is
// a whole square on any terminal; repeated rows cost next to nothing in the PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "display/shown_pixels.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_probe.h"

namespace kitvu {

// Where an image goes: its top left corner in the terminal cell at row, column (1-based),
// moved by xOffset, yOffset pixels inside that cell.
struct KittyPlacement {
    int row = 1;
    int column = 1;
    int xOffset = 0;
    int yOffset = 0;
};

// The commands that transmit pixel rows top .. top + height - 1 of the surface (full width, as a
// one-bit greyscale PNG: colour 0 black, colour 1 white) as image `id` and show it at `at`, without
// moving the cursor and without answers from the terminal. An earlier image of the same id is
// replaced.
std::string encodeKittyImage(const DisplaySurface& surface, int top, int height, std::uint32_t id,
                             const KittyPlacement& at);

// Pixels left .. right across and top .. bottom down, all included.
struct KittyRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool operator==(const KittyRect&) const = default;
};

// The same for any rectangle of the surface, drawn on layer `layer` (0 under 1), each pixel a
// square of `scale` x `scale` image pixels.
std::string encodeKittyImage(const DisplaySurface& surface, const KittyRect& rect, std::uint32_t id,
                             const KittyPlacement& at, int layer, int scale = 1);

// Removes every image this program showed and frees the terminal's memory of them.
std::string kittyDeleteAll();

class TerminalKittyRenderer final : public TerminalPixelPicture {
  public:
    static constexpr std::uint32_t firstImageId = 0x4b5600;  // band of text row r: + r

    // Patches: small images over the bands, one per rectangle that changed alone.
    static constexpr std::uint32_t firstPatchId = firstImageId + 0x100;
    static constexpr std::uint32_t patchIds = 0x100;

    // The next frame sends every band anew and takes away the patches.
    void invalidate() override { valid_ = false; }
    std::string removeAll() const override { return kittyDeleteAll(); }
    // A change that covers a small part of the bands it touches (a blink, a symbol, a letter)
    // goes as a patch of its own rectangle over them; any other as the whole bands it touches,
    // with the patches over them taken away.
    std::string frame(const DisplaySurface& surface) override;

  private:
    struct Patch {
        KittyRect rect;
        std::uint32_t id;
    };
    KittyPlacement placementOf(int x, int y) const;
    bool patchFits(const KittyRect& changed, int changedBands) const;
    std::string patch(const DisplaySurface& surface, const KittyRect& rect);

    ShownPixels shown_;
    bool valid_ = false;
    std::vector<Patch> patches_;
    std::uint32_t nextPatch_ = 0;
};

}  // namespace kitvu
