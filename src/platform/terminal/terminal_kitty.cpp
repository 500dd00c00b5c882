/*
 * Turns what changed on a display surface since the last frame into escape strings of the kitty
 * graphics protocol, which the caller writes. Each frame is compared with shown_ band by band: a
 * small change goes out as one patch laid over the bands, a larger one as whole bands, and a
 * renderer that is not valid_ sends all bands. Both kinds are packed as a one-bit PNG, turned into
 * base64 and cut into chunks. patches_ lists the patches lying over the bands, so a band is sent
 * only after the patches above it are deleted.
 */
#include "platform/terminal/terminal_kitty.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/png/png_encoder.h"

namespace kitvu {

namespace {

// The protocol takes the payload in pieces of at most this many base64 bytes.
constexpr std::size_t chunkSize = 4096;

// Three bytes become four characters, and "=" fills up a short last group: the single byte 0x4D
// gives the values 19 and 16 and two fills, "TQ==".
std::string base64(const std::vector<unsigned char>& bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned value =
            bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out += alphabet[(value >> 18) & 63];
        out += alphabet[(value >> 12) & 63];
        out += left > 1 ? alphabet[(value >> 6) & 63] : '=';
        out += left > 2 ? alphabet[value & 63] : '=';
    }
    return out;
}

// The pixels of a rectangle as a one-bit greyscale PNG, each a square of scale x scale: colour
// 0 black, colour 1 white: one bit a pixel keeps a blink's box a small picture to compress and
// send, at zlib's fastest level, as a frame is made while someone waits. The repeats of a row
// are filtered as "up", all zero bytes, which
// deflate takes to almost nothing.
std::vector<unsigned char> onePixelPerBitPng(const DisplaySurface& surface, const KittyRect& r,
                                             int scale) {
    // Both edges belong to the rectangle, hence the + 1. At scale 3 a rectangle 3 pixels wide
    // gives 9 bits a row, rounded up to 2 bytes.
    const int width = (r.right - r.left + 1) * scale;
    const int height = (r.bottom - r.top + 1) * scale;
    const std::size_t bytesPerRow = (static_cast<std::size_t>(width) + 7) / 8;
    PngHeader header;
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bitDepth = 1;
    std::vector<unsigned char> png;
    PngEncoder encoder([&png](const std::uint8_t* bytes,
                              std::size_t length) { png.insert(png.end(), bytes, bytes + length); },
                       header, 1, DeflateEffort::fastest);
    std::vector<unsigned char> bits(bytesPerRow);
    for (int y = r.top; y <= r.bottom; ++y) {
        const std::uint8_t* line = surface.pixels().data() + y * DisplaySurface::width + r.left;
        for (std::size_t byte = 0; byte < bytesPerRow; ++byte) {
            unsigned char eight = 0;
            for (std::size_t bit = 0; bit < 8; ++bit) {
                const std::size_t x = byte * 8 + bit;
                // Dividing by scale repeats a pixel sideways; bits past the width are 0. Pixels
                // must be 0 or 1: a 2 would set the bit of the left neighbour.
                eight = static_cast<unsigned char>(eight << 1 |
                                                   (x < static_cast<std::size_t>(width)
                                                        ? line[x / static_cast<std::size_t>(scale)]
                                                        : 0));
            }
            bits[byte] = eight;
        }
        if (!encoder.row(bits.data())) {
            return {};
        }
        for (int again = 1; again < scale; ++again) {
            if (!encoder.repeatRow()) {
                return {};
            }
        }
    }
    if (!encoder.finish()) {
        return {};
    }
    return png;
}

bool intersect(const KittyRect& a, const KittyRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Equal rectangles contain each other too, so patch() has to test for equality first.
bool contains(const KittyRect& outer, const KittyRect& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

std::string deleteImage(std::uint32_t id) {
    return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

constexpr int bands = DisplaySurface::rows;
constexpr int bandHeight = DisplaySurface::cellHeight;

KittyRect bandRect(int band) {
    return {0, band * bandHeight, DisplaySurface::width - 1, (band + 1) * bandHeight - 1};
}

}  // namespace

// The image appears at the cursor, so the move to its cell comes first; C=1 then keeps the cursor
// from moving on. An empty string means that the PNG could not be made.
std::string encodeKittyImage(const DisplaySurface& surface, const KittyRect& rect, std::uint32_t id,
                             const KittyPlacement& at, int layer, int scale) {
    const std::vector<unsigned char> packed = onePixelPerBitPng(surface, rect, std::max(scale, 1));
    if (packed.empty()) {
        return {};
    }
    const std::string payload = base64(packed);
    std::string out = "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
    // Only the first chunk carries the placement; m=1 announces more. A payload of 10,000
    // characters goes out as 4096, 4096 and 1808 with m=1, 1 and 0.
    for (std::size_t from = 0; from < payload.size(); from += chunkSize) {
        const bool last = from + chunkSize >= payload.size();
        out += "\x1b_G";
        if (from == 0) {
            out += "a=T,f=100,i=" + std::to_string(id) + ",p=1,X=" + std::to_string(at.xOffset) +
                   ",Y=" + std::to_string(at.yOffset) + ",C=1,";
            if (layer != 0) {
                out += "z=" + std::to_string(layer) + ",";
            }
        }
        out += "q=2,m=";
        out += last ? '0' : '1';
        out += ';';
        out.append(payload, from, chunkSize);
        out += "\x1b\\";
    }
    return out;
}

std::string encodeKittyImage(const DisplaySurface& surface, int top, int height, std::uint32_t id,
                             const KittyPlacement& at) {
    return encodeKittyImage(surface, {0, top, DisplaySurface::width - 1, top + height - 1}, id, at,
                            0);
}

std::string kittyDeleteAll() {
    return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

// Cells count from 1, offsets within a cell from 0. With fit_.left 5, scale 2 and cells 8 wide, x
// = 10 lies at screen pixel 25: column 4, offset 1.
KittyPlacement TerminalKittyRenderer::placementOf(int x, int y) const {
    const int px = fit_.left + x * fit_.scale;
    const int py = fit_.top + y * fit_.scale;
    return {py / cell_.height + 1, px / cell_.width + 1, px % cell_.width, py % cell_.height};
}

// shown_ is updated while the string is built, so the result must reach the terminal: the next
// call leaves out what was noted here.
std::string TerminalKittyRenderer::frame(const DisplaySurface& surface) {
    std::string out;
    std::array<bool, bands> send{};
    // Patches lie on a higher layer and would cover the new bands. The bands need no delete, as
    // sending one again under its id replaces it.
    if (!valid_) {
        for (const Patch& patch : patches_) {
            out += deleteImage(patch.id);
        }
        patches_.clear();
        send.fill(true);
    } else {
        // The rectangle of every pixel that changed.
        KittyRect changed{DisplaySurface::width, DisplaySurface::height, -1, -1};
        int changedBands = 0;
        for (int band = 0; band < bands; ++band) {
            if (!shown_.differs(surface, band * bandHeight, bandHeight)) {
                continue;
            }
            ++changedBands;
            send[static_cast<std::size_t>(band)] = true;
            for (int y = band * bandHeight; y < (band + 1) * bandHeight; ++y) {
                const std::uint8_t* now = surface.pixels().data() + y * DisplaySurface::width;
                const std::uint8_t* was = shown_.data() + y * DisplaySurface::width;
                for (int x = 0; x < DisplaySurface::width; ++x) {
                    // The box starts inside out, so the first changed pixel sets all four edges.
                    // Changes at (10, 5) and (12, 9) give columns 10 to 12, rows 5 to 9.
                    if (now[x] != was[x]) {
                        changed = {std::min(changed.left, x), std::min(changed.top, y),
                                   std::max(changed.right, x), std::max(changed.bottom, y)};
                    }
                }
            }
        }
        if (changedBands == 0) {
            return {};
        }
        if (patchFits(changed, changedBands)) {
            out += patch(surface, changed);
            // Whole bands may be noted although only the box was sent, because every pixel that
            // differed lies inside it.
            for (int band = 0; band < bands; ++band) {
                if (send[static_cast<std::size_t>(band)]) {
                    shown_.note(surface, band * bandHeight, bandHeight);
                }
            }
            shown_.frameDone();
            return out;
        }
        // Whole bands: a patch over any of them would hide them, so it goes, and the bands
        // under it are sent too.
        for (bool more = true; more;) {
            // Deleting a patch can make a band due that lies under a patch already passed over.
            // With A on bands 3 and 4, B on 4 and 5, and band 5 due, the first pass removes B and
            // adds band 4, the second removes A and adds band 3. A pass that adds no band is the
            // last.
            more = false;
            for (auto patch = patches_.begin(); patch != patches_.end();) {
                bool over = false;
                for (int band = 0; band < bands && !over; ++band) {
                    over = send[static_cast<std::size_t>(band)] &&
                           intersect(patch->rect, bandRect(band));
                }
                if (!over) {
                    ++patch;
                    continue;
                }
                for (int band = patch->rect.top / bandHeight;
                     band <= patch->rect.bottom / bandHeight; ++band) {
                    more |= !send[static_cast<std::size_t>(band)];
                    send[static_cast<std::size_t>(band)] = true;
                }
                out += deleteImage(patch->id);
                patch = patches_.erase(patch);
            }
        }
    }
    for (int band = 0; band < bands; ++band) {
        if (!send[static_cast<std::size_t>(band)]) {
            continue;
        }
        const int top = band * bandHeight;
        shown_.note(surface, top, bandHeight);
        out += encodeKittyImage(surface, bandRect(band),
                                firstImageId + static_cast<std::uint32_t>(band + 1),
                                placementOf(0, top), 0, fit_.scale);
    }
    shown_.frameDone();
    valid_ = true;
    return out;
}

// The box may cover at most a quarter of the changed bands' area: for two bands of 640 x 16 that
// is 5120 pixels. Unchanged rows between distant changes count towards the box, so such changes
// tend to go out as bands.
bool TerminalKittyRenderer::patchFits(const KittyRect& changed, int changedBands) const {
    const long long area = static_cast<long long>(changed.right - changed.left + 1) *
                           (changed.bottom - changed.top + 1);
    if (area * 4 > static_cast<long long>(changedBands) * DisplaySurface::width * bandHeight) {
        return false;
    }
    // A patch it overlaps must lie wholly inside it, so that the new one can replace it.
    for (const Patch& patch : patches_) {
        if (intersect(patch.rect, changed) && !contains(changed, patch.rect)) {
            return false;
        }
    }
    return true;
}

std::string TerminalKittyRenderer::patch(const DisplaySurface& surface, const KittyRect& rect) {
    std::string out;
    // 0 stands for "no patch at this place yet", so it must not be a patch id.
    std::uint32_t id = 0;
    for (auto old = patches_.begin(); old != patches_.end();) {
        if (old->rect == rect) {
            id = old->id;  // the same place again (a blink): the image is replaced
            ++old;
        } else if (contains(rect, old->rect)) {
            out += deleteImage(old->id);
            old = patches_.erase(old);
        } else {
            ++old;
        }
    }
    if (id == 0) {
        // Ids are reused in a circle, skipping those still on screen. The search ends only if
        // fewer than patchIds patches are listed.
        do {
            id = firstPatchId + nextPatch_++ % patchIds;
        } while (std::any_of(patches_.begin(), patches_.end(),
                             [&](const Patch& p) { return p.id == id; }));
        patches_.push_back({rect, id});
    }
    // Layer 1 puts the patch above the bands, which are sent on layer 0.
    out += encodeKittyImage(surface, rect, id, placementOf(rect.left, rect.top), 1, fit_.scale);
    return out;
}

}  // namespace kitvu
