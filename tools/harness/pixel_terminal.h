// A terminal's pixels, for tests and pictures of the graphics modes: feed it what the presenter
// sends and it keeps the cursor, draws sixel images where the cursor is and keeps kitty images
// by id, placed at their cell and pixel offset, layer 0 under layer 1. Only what the presenter
// uses is understood: cursor moves (CSI row;column H), clearing (CSI 2J), sixel with both
// colour registers and repeats, kitty's transmit-and-show of one-bit PNGs in chunks, and
// deletion by id or of all images.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kitvu::test {

// The bytes of base64 text; other characters are skipped.
inline std::vector<unsigned char> fromBase64(std::string_view text) {
    std::vector<unsigned char> bytes;
    // Digits are shifted in six bits at a time and a byte is taken as soon as eight are there.
    // "TQ==" gives 19 and 16, so 1232 with 12 bits; shifted right by 4 that is 77, "M". The four
    // bits left over are dropped, and older bits above the byte vanish in the cast.
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        if (c == '+')
            digit = 62;
        if (c == '/')
            digit = 63;
        if (digit < 0)
            continue;
        value = value << 6 | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>(value >> bits));
        }
    }
    return bytes;
}

// Reads four bytes, highest first, as PNG stores its numbers: 0, 0, 1, 2 give 258. The caller must
// make sure that at + 3 is inside the vector.
inline std::uint32_t bigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

class PixelTerminal {
  public:
    // Differs from the colour registers, which count from 0, so a pixel drawn in colour 0 can be
    // told from one never drawn.
    static constexpr int untouched = -1;

    PixelTerminal(int rows, int columns, int cellWidth, int cellHeight)
        : rows_(rows),
          cellWidth_(cellWidth),
          cellHeight_(cellHeight),
          width_(columns * cellWidth),
          height_(rows * cellHeight),
          sixels_(static_cast<std::size_t>(width_ * height_), untouched) {}

    int width() const { return width_; }
    int height() const { return height_; }

    // Input may be cut anywhere. A sequence without its end stays in `pending_` until the next
    // call: "\x1b[2" does nothing yet, and a following "J" then clears the screen.
    void feed(std::string_view bytes) {
        pending_.append(bytes);
        std::size_t at = 0;
        while (at < pending_.size()) {
            const std::size_t used = step(std::string_view(pending_).substr(at));
            if (used == 0) {
                break;
            }
            at += used;
        }
        pending_.erase(0, at);
    }

    // The pixel at (x, y): 0, 1, or untouched, kitty images over sixel ones.
    int pixel(int x, int y) const {
        int value = sixels_[static_cast<std::size_t>(y * width_ + x)];
        // Layer 1 is looked at last, so it wins over layer 0. Within a layer the images come in
        // order of id, and the highest id that covers the pixel is the one seen.
        for (int layer = 0; layer <= 1; ++layer) {
            for (const auto& [id, image] : images_) {
                if (image.layer != layer) {
                    continue;
                }
                const int ix = x - image.left;
                const int iy = y - image.top;
                if (ix >= 0 && iy >= 0 && ix < image.width && iy < image.height) {
                    value = image.pixels[static_cast<std::size_t>(iy * image.width + ix)];
                }
            }
        }
        return value;
    }

    // Everything went as expected: no sixel below the screen, no image without its end.
    std::vector<std::string> problems;
    int scrolls = 0;  // sixel images that reached into the last row

  private:
    struct Image {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int layer = 0;
        std::vector<int> pixels;
    };

    // Takes one piece from the front of `bytes`: its length, 0 when it is not all there yet.
    std::size_t step(std::string_view bytes) {
        if (bytes[0] != '\x1b') {
            return 1;  // text: not drawn in pixels
        }
        if (bytes.size() < 2) {
            return 0;
        }
        if (bytes[1] == '[') {
            std::size_t end = 2;
            // A control sequence runs up to its first byte from 0x40 to 0x7e, which names the
            // command; what stands before it are the parameters.
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) {
                ++end;
            }
            if (end >= bytes.size()) {
                return 0;
            }
            const std::string parameters(bytes.substr(2, end - 2));
            if (bytes[end] == 'H') {
                const std::vector<int> n = numbers(parameters);
                // A missing number or a 0 means 1, so a bare CSI H goes to the top left cell.
                row_ = n.empty() || n[0] == 0 ? 1 : n[0];
                column_ = n.size() < 2 || n[1] == 0 ? 1 : n[1];
            } else if (bytes[end] == 'J' && parameters == "2") {
                // Clears the sixel pixels only; kitty images stay until they are deleted.
                std::fill(sixels_.begin(), sixels_.end(), untouched);
            }
            return end + 1;
        }
        if (bytes[1] == 'P' || bytes[1] == '_') {
            // Sixel and kitty strings both end with ESC and a backslash. Nothing is drawn before
            // that arrives, however long the string.
            const std::size_t end = bytes.find("\x1b\\");
            if (end == std::string_view::npos) {
                return 0;
            }
            const std::string_view body = bytes.substr(2, end - 2);
            if (bytes[1] == 'P') {
                sixel(body);
            } else {
                kitty(body);
            }
            return end + 2;
        }
        // Any other escape is taken as two bytes long and ignored.
        return 2;
    }

    static std::vector<int> numbers(std::string_view text) {
        // Begins with one 0, so the result is never empty: "" gives 0, and "5;" gives 5 and 0.
        // Characters other than digits and semicolons are passed over.
        std::vector<int> out{0};
        for (const char c : text) {
            if (c == ';') {
                out.push_back(0);
            } else if (c >= '0' && c <= '9') {
                out.back() = out.back() * 10 + (c - '0');
            }
        }
        return out;
    }

    // Reads the numbers that start at `at` and leaves `at` on the first character after them, so
    // the sixel loop goes on from there. With no digits there it returns a single 0 and `at` does
    // not move.
    static std::vector<int> numbersAt(std::string_view text, std::size_t& at) {
        std::size_t end = at;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
            ++end;
        }
        std::vector<int> out = numbers(text.substr(at, end - at));
        at = end;
        return out;
    }

    void sixel(std::string_view body) {
        std::size_t at = 0;
        // The numbers before the "q" are stepped over and not used.
        numbersAt(body, at);
        if (at >= body.size() || body[at] != 'q') {
            problems.push_back("a device control string that is no sixel image");
            return;
        }
        ++at;
        const int left = (column_ - 1) * cellWidth_;
        const int top = (row_ - 1) * cellHeight_;
        int x = 0;
        int y = 0;
        int colour = 0;
        int lowest = 0;
        while (at < body.size()) {
            const char c = body[at++];
            if (c == '"') {
                // The raster size is not used either; the picture's extent follows from what is
                // drawn.
                numbersAt(body, at);
            } else if (c == '#') {
                // Only the register number matters. A definition such as "#1;2;100;100;100"
                // selects register 1 just as "#1" does, and pixels hold that number, not a colour
                // value.
                colour = numbersAt(body, at)[0];
            } else if (c == '$') {
                // Back to the left edge of the same band, so that another colour can be drawn over
                // it; "-" goes on to the next band, six pixels lower.
                x = 0;
            } else if (c == '-') {
                x = 0;
                y += 6;
            } else {
                int repeat = 1;
                char sixel = c;
                if (c == '!') {
                    // "!10~" stands for ten columns of "~".
                    repeat = numbersAt(body, at)[0];
                    sixel = body[at++];
                }
                for (int n = 0; n < repeat; ++n, ++x) {
                    for (int bit = 0; bit < 6; ++bit) {
                        // The character's distance from "?" holds six pixels, the lowest bit on
                        // top: "~" is 63, a full column, and "@" is 1, the top pixel alone. A
                        // clear bit leaves the pixel as it was, so one colour does not wipe out
                        // another.
                        if (((sixel - '?') >> bit) & 1) {
                            set(left + x, top + y + bit, colour);
                        }
                    }
                }
                lowest = std::max(lowest, top + y + 6);
            }
        }
        // With 24 rows of 16 pixels, an image whose last band ends below pixel 368 is counted.
        // Bands count at their full height, even where they are blank.
        if (lowest > (rows_ - 1) * cellHeight_) {
            ++scrolls;
        }
    }

    void set(int x, int y, int colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            problems.push_back("a sixel off the screen");
            return;
        }
        sixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
    }

    void kitty(std::string_view body) {
        // body: "G" keys ";" payload
        const std::size_t semicolon = body.find(';');
        const std::string_view keys = body.substr(
            1, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - 1);
        std::map<std::string, std::string> pairs;
        // The last pair ends at keys.size(), which puts `at` one past it and ends the loop. Pieces
        // without "=" are dropped.
        for (std::size_t at = 0; at <= keys.size();) {
            std::size_t comma = keys.find(',', at);
            comma = comma == std::string_view::npos ? keys.size() : comma;
            const std::string_view pair = keys.substr(at, comma - at);
            const std::size_t equals = pair.find('=');
            if (equals != std::string_view::npos) {
                pairs[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
            }
            at = comma + 1;
        }
        if (pairs["a"] == "q") {
            return;  // a question, as the probe asks it
        }
        if (pairs["a"] == "d") {
            if (pairs["d"] == "A") {
                images_.clear();
            } else {
                // Any deletion other than "A" goes by id, so `i` must hold a number, as std::stoul
                // throws on empty text.
                images_.erase(std::stoul(pairs["i"]));
            }
            return;
        }
        // The first chunk fixes the keys and the cursor cell for the whole image. Later chunks add
        // only payload, and a cursor move between them does not shift the picture.
        if (!chunking_) {
            chunkKeys_ = pairs;
            payload_.clear();
            chunkRow_ = row_;
            chunkColumn_ = column_;
            chunking_ = true;
        }
        if (semicolon != std::string_view::npos) {
            payload_ += body.substr(semicolon + 1);
        }
        // m=1 announces more chunks; any other value, or none, completes the image.
        if (pairs["m"] == "1") {
            return;
        }
        chunking_ = false;
        Image image;
        // The cell's corner plus the offset in pixels: column 5 of 8-pixel cells with X=3 gives 4
        // * 8 + 3 = 35. Both X and Y have to be given, as std::stoi throws on empty text.
        image.left = (chunkColumn_ - 1) * cellWidth_ + std::stoi(chunkKeys_["X"]);
        image.top = (chunkRow_ - 1) * cellHeight_ + std::stoi(chunkKeys_["Y"]);
        image.layer = chunkKeys_.count("z") ? std::stoi(chunkKeys_["z"]) : 0;
        if (!png(fromBase64(payload_), image)) {
            problems.push_back("a kitty image that is no one-bit PNG");
            return;
        }
        // An image sent again under the same id takes the place of the earlier one.
        images_[std::stoul(chunkKeys_["i"])] = std::move(image);
    }

    // A one-bit greyscale PNG whose rows are filtered "none" or "up".
    static bool png(const std::vector<unsigned char>& file, Image& image) {
        std::vector<unsigned char> packed;
        // Steps over the 8-byte signature. Each chunk then has 12 bytes besides its data: length,
        // type and checksum.
        for (std::size_t at = 8; at + 12 <= file.size();) {
            const std::uint32_t length = bigEndian(file, at);
            const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   file.begin() + static_cast<std::ptrdiff_t>(at + 8));
            const std::size_t data = at + 8;
            if (type == "IHDR") {
                image.width = static_cast<int>(bigEndian(file, data));
                image.height = static_cast<int>(bigEndian(file, data + 4));
                // These two bytes are the bit depth and the colour type, where 0 is greyscale.
                if (file[data + 8] != 1 || file[data + 9] != 0) {
                    return false;
                }
            } else if (type == "IDAT") {
                // The IDAT chunks together form one zlib stream, so they are joined before
                // unpacking.
                packed.insert(packed.end(), file.begin() + static_cast<std::ptrdiff_t>(data),
                              file.begin() + static_cast<std::ptrdiff_t>(data + length));
            }
            at = data + length + 4;
        }
        // One filter byte and the pixels packed eight to a byte, rounded up: a width of 20 takes 3
        // + 1 = 4 bytes.
        const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 7) / 8 + 1;
        uLongf size = static_cast<uLongf>(rowBytes * static_cast<std::size_t>(image.height));
        std::vector<unsigned char> rows(size);
        if (uncompress(rows.data(), &size, packed.data(), packed.size()) != Z_OK) {
            return false;
        }
        for (int y = 0; y < image.height; ++y) {
            unsigned char* row = rows.data() + static_cast<std::size_t>(y) * rowBytes;
            if (row[0] == 2 && y > 0) {
                for (std::size_t i = 1; i < rowBytes; ++i) {
                    // Filter "up" stores the difference from the byte above, modulo 256. Going
                    // from the top down, the row above already holds its real values.
                    row[i] = static_cast<unsigned char>(row[i] + row[i - rowBytes]);
                }
            } else if (row[0] != 0) {
                return false;
            }
            for (int x = 0; x < image.width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 is read from row[2], shifted right
                // by 5.
                image.pixels.push_back((row[1 + x / 8] >> (7 - x % 8)) & 1);
            }
        }
        return true;
    }

    int rows_;
    int cellWidth_;
    int cellHeight_;
    // The constructor sizes `sixels_` from these two, and members are set in order of declaration,
    // so they must stay above it.
    int width_;
    int height_;
    std::vector<int> sixels_;
    std::map<unsigned long, Image> images_;
    int row_ = 1;
    int column_ = 1;
    std::string pending_;
    // From here on, the state of a kitty image whose chunks are still arriving; it is set anew by
    // the next first chunk.
    bool chunking_ = false;
    std::map<std::string, std::string> chunkKeys_;
    std::string payload_;
    int chunkRow_ = 1;
    int chunkColumn_ = 1;
};

}  // namespace kitvu::test
