#include "platform/terminal/terminal_kitty.h"

#include <zlib.h>

#include <vector>

namespace kitvu {

namespace {

// The protocol takes the payload in pieces of at most this many base64 bytes.
constexpr std::size_t chunkSize = 4096;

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

std::vector<unsigned char> compressedRgb(const DisplaySurface& surface, int top, int height) {
    const auto first = surface.pixels().begin() + top * DisplaySurface::width;
    const std::size_t count = static_cast<std::size_t>(DisplaySurface::width) * height;
    std::vector<unsigned char> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char level = first[static_cast<std::ptrdiff_t>(i)] ? 0xff : 0x00;
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = level;
    }
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(size);
    return packed;
}

}  // namespace

std::string encodeKittyImage(const DisplaySurface& surface, int top, int height, std::uint32_t id,
                             const KittyPlacement& at) {
    const std::vector<unsigned char> packed = compressedRgb(surface, top, height);
    if (packed.empty()) {
        return {};
    }
    const std::string payload = base64(packed);
    std::string out = "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
    for (std::size_t from = 0; from < payload.size(); from += chunkSize) {
        const bool last = from + chunkSize >= payload.size();
        out += "\x1b_G";
        if (from == 0) {
            out += "a=T,f=24,o=z,s=" + std::to_string(DisplaySurface::width) +
                   ",v=" + std::to_string(height) + ",i=" + std::to_string(id) +
                   ",p=1,X=" + std::to_string(at.xOffset) + ",Y=" + std::to_string(at.yOffset) +
                   ",C=1,";
        }
        out += "q=2,m=";
        out += last ? '0' : '1';
        out += ';';
        out.append(payload, from, chunkSize);
        out += "\x1b\\";
    }
    return out;
}

std::string kittyDeleteAll() {
    return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

void TerminalKittyRenderer::setCellSize(CellSize cell) {
    if (cell.width > 0 && cell.height > 0 &&
        (cell.width != cell_.width || cell.height != cell_.height)) {
        cell_ = cell;
        shown_.invalidate();
    }
}

std::string TerminalKittyRenderer::frame(const DisplaySurface& surface) {
    std::string out;
    for (int row = 1; row <= DisplaySurface::rows; ++row) {
        const int top = (row - 1) * DisplaySurface::cellHeight;
        if (shown_.take(surface, top, DisplaySurface::cellHeight)) {
            const KittyPlacement at{top / cell_.height + 1, 1, 0, top % cell_.height};
            out += encodeKittyImage(surface, top, DisplaySurface::cellHeight,
                                    firstImageId + static_cast<std::uint32_t>(row), at);
        }
    }
    shown_.frameDone();
    return out;
}

}  // namespace kitvu
