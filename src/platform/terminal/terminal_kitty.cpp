#include "platform/terminal/terminal_kitty.h"

#include <zlib.h>

#include <cstdint>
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

void appendBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

void appendChunk(std::vector<unsigned char>& png, const char* type,
                 const std::vector<unsigned char>& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// The pixel rows as a one-bit greyscale PNG: colour 0 black, colour 1 white, 80 bytes a row. A
// blink's bands come to a few hundred bytes, where 24-bit pixels took kilobytes to compress.
std::vector<unsigned char> onePixelPerBitPng(const DisplaySurface& surface, int top, int height) {
    constexpr std::size_t bytesPerRow = DisplaySurface::width / 8;
    std::vector<unsigned char> rows;
    rows.reserve((bytesPerRow + 1) * static_cast<std::size_t>(height));
    for (int y = top; y < top + height; ++y) {
        rows.push_back(0);  // no filter
        const std::uint8_t* line = surface.pixels().data() + y * DisplaySurface::width;
        for (std::size_t byte = 0; byte < bytesPerRow; ++byte) {
            unsigned char bits = 0;
            for (std::size_t bit = 0; bit < 8; ++bit) {
                bits = static_cast<unsigned char>(bits << 1 | line[byte * 8 + bit]);
            }
            rows.push_back(bits);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(size);
    std::vector<unsigned char> header;
    appendBigEndian(header, DisplaySurface::width);
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit, greyscale, deflate, no interlace
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace

std::string encodeKittyImage(const DisplaySurface& surface, int top, int height, std::uint32_t id,
                             const KittyPlacement& at) {
    const std::vector<unsigned char> packed = onePixelPerBitPng(surface, top, height);
    if (packed.empty()) {
        return {};
    }
    const std::string payload = base64(packed);
    std::string out = "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
    for (std::size_t from = 0; from < payload.size(); from += chunkSize) {
        const bool last = from + chunkSize >= payload.size();
        out += "\x1b_G";
        if (from == 0) {
            out += "a=T,f=100,i=" + std::to_string(id) + ",p=1,X=" + std::to_string(at.xOffset) +
                   ",Y=" + std::to_string(at.yOffset) + ",C=1,";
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
