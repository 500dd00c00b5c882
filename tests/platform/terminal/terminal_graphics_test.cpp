/*
 * Decodes the escape sequences that the sixel and kitty renderers send back into pixels, and
 * compares these with the DisplaySurface they were made from. busySurface supplies the picture,
 * decodeSixel and decodeKitty act as small strict terminals, and imagesOf splits a frame into its
 * images with their cursor rows. Tests of a renderer keep one instance over several frames,
 * because a frame depends on what the frames before it showed. The decoders report broken syntax
 * with EXPECT and read on, so a bad stream can bring several failures from one cause.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness/pixel_terminal.h"
#include "platform/terminal/terminal_kitty.h"
#include "platform/terminal/terminal_sixel.h"

namespace kitvu {
namespace {

// Lies outside the two colours, so that a pixel painted 0 can be told from one that no sixel bit
// reached.
constexpr int untouched = -1;

// What a terminal's pixels end up as: 0, 1, or untouched.
struct Canvas {
    // The width is fixed at 640, and the pixels lie row by row, so (3, 2) is at index 2 * 640 + 3
    // = 1283.
    explicit Canvas(int rows)
        : height(rows), pixels(static_cast<std::size_t>(640 * rows), untouched) {}
    int height;
    std::vector<int> pixels;
    // Checks no bounds: an x of 640 would silently land in the next row, so callers must test both
    // coordinates first.
    int& at(int x, int y) { return pixels[static_cast<std::size_t>(y * 640 + x)]; }
};

// A surface with text, outlines and pixels that differ from row to row and column to column.
DisplaySurface busySurface() {
    DisplaySurface surface;
    surface.setScreenMode();
    surface.moveTextCursor(2, 3);
    surface.writeText("Sixel and kitty");
    // The right and bottom edges are inclusive: columns 28 to 203 and rows 380 to 401. Later tests
    // redraw this very box, so its numbers must stay the same there.
    surface.drawBox(28, 380, 175, 21, 1);
    surface.fillBox(600, 0, 39, 479, 1);
    // One bit a pixel: 128 pixels make 16 bytes a row, for 40 rows.
    std::vector<std::uint8_t> noise(16 * 40);
    std::uint32_t seed = 12345;
    for (auto& byte : noise) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same noise on every run, so a
        // failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte is taken from
        // higher up.
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    surface.putImage(100, 100, 128, 40, noise);
    surface.putImage(300, 413, 128, 40, noise);
    return surface;
}

// Reads decimal numbers separated by semicolons and leaves `at` on the first character that
// belongs to neither. An omitted number counts as 0, so "2;;7" gives {2, 0, 7}, and the result
// holds at least one entry even when there are no digits. Callers can therefore read entry 0
// without a check.
std::vector<int> numbersAt(std::string_view text, std::size_t& at) {
    std::vector<int> numbers{0};
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == ';')) {
        if (text[at] == ';') {
            numbers.push_back(0);
        } else {
            numbers.back() = numbers.back() * 10 + (text[at] - '0');
        }
        ++at;
    }
    return numbers;
}

// The parts of a sixel image besides its pixels: `introducer` holds the numbers between ESC P and
// the q, `raster` those after the double quote. Either may be shorter than a test expects, so
// check the size before indexing.
struct SixelImage {
    std::vector<int> introducer;
    std::vector<int> raster;
    std::map<int, std::vector<int>> colours;  // register: 2 (RGB), r, g, b in percent
};

// Paints one sixel image (ESC P ... q ... ESC \) on the canvas with its top at `top`, register
// 0 as 0 and register 1 as 1.
SixelImage decodeSixel(std::string_view bytes, Canvas& canvas, int top) {
    SixelImage image;
    EXPECT_EQ(bytes.substr(0, 2), "\x1bP");
    std::size_t at = 2;
    image.introducer = numbersAt(bytes, at);
    EXPECT_EQ(bytes[at], 'q');
    ++at;
    int x = 0;
    int y = top;
    int colour = 0;
    // Each turn takes one command character, and numbersAt then moves `at` past its parameters.
    // The loop ends at the first ESC, which must begin the terminator checked after it.
    while (at < bytes.size() && bytes[at] != '\x1b') {
        const char c = bytes[at++];
        int repeat = 1;
        if (c == '"') {
            image.raster = numbersAt(bytes, at);
        } else if (c == '#') {
            const std::vector<int> numbers = numbersAt(bytes, at);
            // A colour command selects its register in both forms. Only the form with five numbers
            // also defines the register, as in "#1;2;100;100;100".
            colour = numbers[0];
            if (numbers.size() == 5) {
                image.colours[colour] = {numbers[1], numbers[2], numbers[3], numbers[4]};
            }
        } else if (c == '$') {
            // Goes back to the left edge of the same six rows, so that a second register can be
            // painted over the same band.
            x = 0;
        } else if (c == '-') {
            x = 0;
            y += 6;
        } else {
            char sixel = c;
            if (c == '!') {
                // A repeat count comes before its sixel: "!12~" paints twelve full columns. The
                // sixel character itself must be consumed here, or it would be painted once more.
                repeat = numbersAt(bytes, at)[0];
                sixel = bytes[at++];
            }
            // The 64 characters from '?' to '~' stand for the values 0 to 63, one bit for each of
            // six rows.
            EXPECT_GE(sixel, '?');
            EXPECT_LE(sixel, '~');
            for (int n = 0; n < repeat; ++n, ++x) {
                for (int bit = 0; bit < 6; ++bit) {
                    // The lowest bit is the top row: 'A' is 2 above '?', so it paints only the
                    // pixel at y + 1. A clear bit paints nothing, which is how pixels stay
                    // untouched.
                    if (((sixel - '?') >> bit) & 1) {
                        EXPECT_LT(y + bit, canvas.height) << "a sixel below the canvas";
                        EXPECT_LT(x, 640);
                        // EXPECT does not stop the test, so this condition is what keeps a bad
                        // image from writing outside the canvas.
                        if (y + bit < canvas.height && x < 640) {
                            canvas.at(x, y + bit) = colour;
                        }
                    }
                }
            }
        }
    }
    // Compares everything that is left, so bytes after the terminator fail as well as a missing
    // terminator.
    EXPECT_EQ(bytes.substr(at), "\x1b\\");
    return image;
}

// Splits a frame into its images, each with the terminal row the cursor was moved to first.
std::vector<std::pair<int, std::string>> imagesOf(const std::string& frame, std::string_view start,
                                                  std::string_view end) {
    std::vector<std::pair<int, std::string>> images;
    // Carries over from image to image until the next cursor move, and stays 0 if there was none.
    int row = 0;
    for (std::size_t at = 0; at < frame.size();) {
        if (frame.compare(at, 2, "\x1b[") == 0) {
            const std::size_t h = frame.find('H', at);
            // std::stoi stops at the semicolon, so "20;4" gives row 20 and the column is dropped.
            row = std::stoi(frame.substr(at + 2, h - at - 2));
            at = h + 1;
        } else {
            EXPECT_EQ(frame.compare(at, start.size(), start), 0) << "at byte " << at;
            const std::size_t stop = frame.find(end, at);
            // The piece keeps its start and end markers, because the decoders check or cut them
            // off themselves.
            images.emplace_back(row, frame.substr(at, stop + end.size() - at));
            at = stop + end.size();
        }
    }
    return images;
}

// Canvas row 0 stands for surface row `top`. Rows from `height` on must still be untouched. The
// mismatches are counted, so that a shifted picture gives one failure and not thousands.
void expectBandMatches(const DisplaySurface& surface, Canvas& canvas, int top, int height) {
    int wrong = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int expected = y < height ? surface.pixel(x, top + y) : untouched;
            wrong += canvas.at(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TerminalSixel, ABandDecodesToItsPixelsAndLeavesThePixelsBelowIt) {
    const DisplaySurface surface = busySurface();
    // Sixels come in bands of six rows. Heights 16, 20 and 7 end in a band of 4, 2 and 1 rows,
    // while 6 fills its band exactly.
    for (const auto& [top, height] :
         std::vector<std::pair<int, int>>{{16, 16}, {400, 20}, {100, 7}, {0, 6}}) {
        SCOPED_TRACE(testing::Message() << "pixel rows " << top << " + " << height);
        // Six spare rows give a last, partly used band room on the canvas, so that stray bits
        // below the area are found as wrong pixels.
        Canvas canvas(height + 6);
        const SixelImage image = decodeSixel(
            encodeSixel(surface, PictureFit{1, 0, 0}, SixelArea{0, top, 640, height}), canvas, 0);
        expectBandMatches(surface, canvas, top, height);
        // Stops the test here, as the next check reads entry 1.
        ASSERT_GE(image.introducer.size(), 2u);
        EXPECT_EQ(image.introducer[1], 1) << "bits below the area keep the terminal's pixels";
        EXPECT_EQ(image.raster, (std::vector<int>{1, 1, 640, height}));
        EXPECT_EQ(image.colours.at(0), (std::vector<int>{2, 0, 0, 0}));
        EXPECT_EQ(image.colours.at(1), (std::vector<int>{2, 100, 100, 100}));
    }
}

// Whether the terminal shows exactly the surface at scale 1 with its top left corner at
// (left, top), nothing white beside it.
int wrongPixels(const test::PixelTerminal& terminal, const DisplaySurface& surface, int left,
                int top) {
    int wrong = 0;
    for (int y = 0; y < terminal.height(); ++y) {
        for (int x = 0; x < terminal.width(); ++x) {
            const bool inside = x >= left && y >= top && x < left + 640 && y < top + 480;
            const int shown = terminal.pixel(x, y);
            // Outside the picture only a white pixel counts as wrong, so the value the terminal
            // gives to its empty background does not matter.
            wrong += inside ? shown != surface.pixel(x - left, y - top) : shown == 1;
        }
    }
    return wrong;
}

TEST(TerminalSixel, NoImageReachesIntoTheLastRowSoTheTerminalNeverScrolls) {
    const DisplaySurface surface = busySurface();
    for (int cellHeight = 13; cellHeight <= 26; ++cellHeight) {
        SCOPED_TRACE(testing::Message() << "cell height " << cellHeight);
        // Just enough rows for the picture above the last one.
        const int rows = (480 + cellHeight - 1) / cellHeight + 1;
        // The row count above rounds up: at cell height 13, 37 rows hold 481 pixels, and the last
        // row makes 38. A new renderer and terminal for each height keep one size from affecting
        // the next.
        TerminalSixelRenderer renderer;
        renderer.setTerminal(rows, 80, {8, cellHeight});
        ASSERT_TRUE(renderer.fits());
        test::PixelTerminal terminal(rows, 80, 8, cellHeight);
        terminal.feed(renderer.frame(surface));
        EXPECT_EQ(terminal.scrolls, 0);
        EXPECT_TRUE(terminal.problems.empty());
        EXPECT_EQ(wrongPixels(terminal, surface, 0, renderer.fit().top), 0);
        // The picture may sit at most halfway down the space left above the last row. With 14
        // pixel cells that is (35 * 14 - 480) / 2 = 5.
        EXPECT_LE(renderer.fit().top, ((rows - 1) * cellHeight - 480) / 2);
    }
    TerminalSixelRenderer renderer;
    renderer.setTerminal(24, 80, {8, 20});  // 460 pixels above the last row
    EXPECT_FALSE(renderer.fits());
}

TEST(TerminalSixel, ThePictureIsNoLargerThanTheLargestImageTheTerminalShows) {
    TerminalSixelRenderer renderer;
    renderer.setLargestImage(1000, 1000);  // xterm's default
    // The terminal has 2000 x 1200 pixels, of which 1180 rows lie above the last text row. At
    // scale 1 the left margin is (2000 - 640) / 2 = 680 and the top margin (1180 - 480) / 2 = 350.
    renderer.setTerminal(60, 200, {10, 20});
    EXPECT_EQ(renderer.fit(), (PictureFit{1, 680, 350}));  // 2x would fit the terminal
    // A limit of 0 means no limit. At scale 2 the picture is 1280 x 960, which gives the margins
    // 360 and 110.
    renderer.setLargestImage(0, 0);
    renderer.setTerminal(60, 200, {10, 20});
    EXPECT_EQ(renderer.fit(), (PictureFit{2, 360, 110}));
}

TEST(TerminalSixel, ABlinkOfTheCursorBoxGoesAsItsFourEdgesEachReplacingTheOneBefore) {
    DisplaySurface surface = busySurface();
    TerminalSixelRenderer renderer;
    // 25 rows of 20 pixels leave exactly 480 above the last one, and 80 columns of 8 make 640, so
    // the picture starts at (0, 0).
    renderer.setTerminal(25, 80, {8, 20});
    test::PixelTerminal terminal(25, 80, 8, 20);
    const std::string first = renderer.frame(surface);
    EXPECT_EQ(imagesOf(first, "\x1bP", "\x1b\\").size(), 1u) << "the whole picture at once";
    terminal.feed(first);
    // The renderer remembers what it has sent, so an unchanged surface costs no bytes.
    EXPECT_EQ(renderer.frame(surface), "");
    std::vector<std::string> blinks;
    for (const int colour : {0, 1, 0}) {
        surface.drawBox(28, 380, 175, 21, colour);
        blinks.push_back(renderer.frame(surface));
        terminal.feed(blinks.back());
        EXPECT_EQ(wrongPixels(terminal, surface, 0, 0), 0);
    }
    const auto images = imagesOf(blinks[0], "\x1bP", "\x1b\\");
    ASSERT_EQ(images.size(), 4u);
    // Pixel (28, 380) lies in cell column 28 / 8 + 1 = 4 and row 380 / 20 + 1 = 20.
    EXPECT_NE(blinks[0].find("\x1b[20;4H"), std::string::npos) << "from the box's corner cell";
    EXPECT_LT(blinks[0].size(), 1024u);
    // The same areas each time, so that each image covers the one of the blink before.
    const auto areas = [](const std::string& frame) {
        std::vector<std::string> found;
        for (std::size_t at = frame.find("\x1b["); at != std::string::npos;
             at = frame.find("\x1b[", at + 1)) {
            // Takes the text up to the first colour command: the cursor position, the introducer
            // and the raster size. The pixel data is left out, since it differs between blinks.
            found.push_back(frame.substr(at, frame.find('#', at) - at));
        }
        return found;
    };
    EXPECT_EQ(areas(blinks[1]), areas(blinks[0]));
    EXPECT_EQ(areas(blinks[2]), areas(blinks[0]));
}

TEST(TerminalSixel, ChangedRectanglesAreRunsOfRowsJoinedOrTheirBoundsWhenMany) {
    DisplaySurface before = busySurface();
    ShownPixels shown;
    // The comparison needs a noted frame: all 480 rows are noted first, then the frame is closed.
    shown.note(before, 0, 480);
    shown.frameDone();
    DisplaySurface after = before;
    after.drawBox(28, 380, 175, 21, 0);
    // Rectangles are left, top, right, bottom, all inclusive. The sides have the same runs in rows
    // 381 to 400, so each side joins into one rectangle, while the full-width top and bottom rows
    // stay separate.
    EXPECT_EQ(
        changedRects(after, shown),
        (std::vector<SurfaceRect>{
            {28, 380, 203, 380}, {28, 381, 28, 400}, {203, 381, 203, 400}, {28, 401, 203, 401}}));
    after = before;
    after.fillBox(1, 415, 630, 17, 0);  // the strip and its noise go: many different runs
    after.moveTextCursor(27, 1);
    after.writeText("a b c d e f");
    const std::vector<SurfaceRect> many = changedRects(after, shown);
    // The filled strip covers rows 415 to 415 + 17 = 432 and the text lies within it, so the
    // bounds of all changes end at those rows.
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(many[0].top, 415);
    EXPECT_EQ(many[0].bottom, 432);
    // Also shows that the two comparisons above left the noted pixels as they were.
    EXPECT_TRUE(changedRects(before, shown).empty());
}

// One image put together from its chunks. `row` is the cursor row before the first chunk, and
// `largestChunk` counts base64 characters, not decoded bytes.
struct KittyImage {
    std::map<std::string, std::string> keys;
    int row = 0;
    std::vector<int> pixels;  // 0 or 1 a pixel, from grey levels 0 and 255
    std::size_t largestChunk = 0;
};

using test::bigEndian;
using test::fromBase64;

// The pixels of a one-bit greyscale PNG without filters, as the kitty images are sent; its
// width and height go into `keys` as "s" and "v".
std::vector<int> pngPixels(const std::vector<unsigned char>& png,
                           std::map<std::string, std::string>& keys) {
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(png.size() > 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<unsigned char> packed;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A chunk is a 4 byte length, a 4 byte type, the data and a 4 byte checksum, so 12 bytes must
    // remain even for an empty one.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndian(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::size_t data = at + 8;
        // The checksum covers the type and the data but not the length, hence the start at + 4 and
        // the 4 extra bytes.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), png.data() + at + 4, length + 4);
        EXPECT_EQ(crc, bigEndian(png, data + length)) << type;
        if (type == "IHDR") {
            width = bigEndian(png, data);
            height = bigEndian(png, data + 4);
            EXPECT_EQ(png[data + 8], 1) << "one bit a pixel";
            EXPECT_EQ(png[data + 9], 0) << "greyscale";
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks, so it can be unpacked
            // only once they are joined.
            packed.insert(packed.end(), png.begin() + static_cast<std::ptrdiff_t>(data),
                          png.begin() + static_cast<std::ptrdiff_t>(data + length));
        }
        at = data + length + 4;
    }
    keys["s"] = std::to_string(width);
    keys["v"] = std::to_string(height);
    // Pixels are packed eight to a byte and rounded up, with one filter byte in front: 640 pixels
    // take 81 bytes, 176 take 23.
    const std::size_t rowBytes = (width + 7) / 8 + 1;
    uLongf size = static_cast<uLongf>(rowBytes * height);
    std::vector<unsigned char> rows(size);
    EXPECT_EQ(uncompress(rows.data(), &size, packed.data(), packed.size()), Z_OK);
    std::vector<int> pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
        EXPECT_EQ(rows[y * rowBytes], 0) << "no filter";
        for (std::uint32_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit. For x = 10 this reads the second data byte
            // and shifts it by 5.
            pixels.push_back((rows[y * rowBytes + 1 + x / 8] >> (7 - x % 8)) & 1);
        }
    }
    return pixels;
}

// Reads the graphics commands of a frame, joining the chunks of each image.
// Deletions go into `deleted`, as the ids of the images they take away.
std::vector<KittyImage> decodeKitty(const std::string& frame,
                                    std::vector<std::string>* deleted = nullptr) {
    std::vector<KittyImage> images;
    int row = 0;
    std::string payload;
    KittyImage current;
    for (const auto& [cursorRow, command] : imagesOf(frame, "\x1b_G", "\x1b\\")) {
        const std::size_t semicolon = command.find(';');
        // Searching backwards from position 0 can match only there, so this tests how the command
        // begins.
        if (command.rfind("\x1b_Ga=d,d=I,i=", 0) == 0) {
            EXPECT_NE(deleted, nullptr) << "an unexpected deletion";
            if (deleted != nullptr) {
                const std::size_t from = command.find("i=") + 2;
                deleted->push_back(command.substr(from, command.find(',', from) - from));
            }
            continue;
        }
        const std::string keys = command.substr(3, semicolon - 3);
        // The 3 taken off are the semicolon and the two bytes of the terminator.
        const std::string data = command.substr(semicolon + 1, command.size() - semicolon - 3);
        current.largestChunk = std::max(current.largestChunk, data.size());
        std::string more;
        for (std::size_t at = 0; at <= keys.size();) {
            std::size_t comma = keys.find(',', at);
            comma = comma == std::string::npos ? keys.size() : comma;
            const std::string pair = keys.substr(at, comma - at);
            const std::size_t equals = pair.find('=');
            // `m` belongs to a single chunk, so it is kept apart. The other keys gather in the
            // image, and a later chunk that carries only `m` leaves them alone.
            if (pair.substr(0, equals) == "m") {
                more = pair.substr(equals + 1);
            } else {
                current.keys[pair.substr(0, equals)] = pair.substr(equals + 1);
            }
            at = comma + 1;
        }
        // An empty payload marks the first chunk of an image, the one whose cursor position
        // counts.
        if (payload.empty()) {
            row = cursorRow;
        }
        payload += data;
        // Only an explicit m=0 completes an image. Without it the payload stays behind and the
        // check after the loop fails.
        if (more == "0") {
            current.row = row;
            const std::vector<unsigned char> png = fromBase64(payload);
            // Replaces the keys "s" and "v" with the size from the PNG header, so tests of these
            // keys see the real image size.
            for (const int pixel : pngPixels(png, current.keys)) {
                current.pixels.push_back(pixel);
            }
            images.push_back(current);
            // Without this reset the keys and the largest chunk would carry over into the next
            // image.
            current = {};
            payload.clear();
        }
    }
    EXPECT_TRUE(payload.empty()) << "an image without its last chunk";
    return images;
}

TEST(TerminalKitty, AnImageDecodesToItsBandAndNamesWhereItGoes) {
    const DisplaySurface surface = busySurface();
    const std::string commands =
        encodeKittyImage(surface, 400, 16, 77, KittyPlacement{21, 1, 0, 12});
    const std::vector<KittyImage> images = decodeKitty(commands);
    ASSERT_EQ(images.size(), 1u);
    const KittyImage& image = images[0];
    EXPECT_EQ(image.row, 21);
    EXPECT_EQ(image.keys.at("a"), "T");
    EXPECT_EQ(image.keys.at("f"), "100");
    EXPECT_EQ(image.keys.count("o"), 0u);  // a PNG is compressed already
    EXPECT_EQ(image.keys.at("s"), "640");
    EXPECT_EQ(image.keys.at("v"), "16");
    EXPECT_EQ(image.keys.at("i"), "77");
    EXPECT_EQ(image.keys.at("X"), "0");
    EXPECT_EQ(image.keys.at("Y"), "12");
    EXPECT_EQ(image.keys.at("C"), "1");  // the cursor stays
    EXPECT_EQ(image.keys.at("q"), "2");  // no answers that would come in as keys
    EXPECT_LE(image.largestChunk, 4096u);
    // Must stop the test on a wrong size, because the loop below indexes the pixels without a
    // check.
    ASSERT_EQ(image.pixels.size(), 640u * 16u);
    int wrong = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 640; ++x) {
            wrong +=
                image.pixels[static_cast<std::size_t>(y * 640 + x)] != surface.pixel(x, 400 + y);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TerminalKitty, ALargeImageGoesInChunksOfAtMost4096Bytes) {
    DisplaySurface surface;
    surface.setScreenMode();
    // 80 bytes a row for 128 rows are 10240 bytes. Noise hardly compresses, and base64 adds a
    // third, so the image cannot fit into two chunks.
    std::vector<std::uint8_t> noise(80 * 128);
    std::uint32_t seed = 99;
    for (auto& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    surface.putImage(0, 0, 640, 128, noise);
    const std::string commands = encodeKittyImage(surface, 0, 128, 5, KittyPlacement{});
    EXPECT_GT(commands.size(), 8192u);
    const std::vector<KittyImage> images = decodeKitty(commands);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].largestChunk, 4096u);
    ASSERT_EQ(images[0].pixels.size(), 640u * 128u);
    // The last pixel comes out right only if the chunks were joined in order to the very end.
    EXPECT_EQ(images[0].pixels[640 * 127 + 639], surface.pixel(639, 127));
}

TEST(TerminalKitty, EachTextRowIsOneImageAtItsPixelRowWhateverTheCellSize) {
    DisplaySurface surface = busySurface();
    TerminalKittyRenderer renderer;
    renderer.setTerminal(30, 80, {10, 20});
    const std::vector<KittyImage> all = decodeKitty(renderer.frame(surface));
    ASSERT_EQ(all.size(), 30u);
    for (int row = 1; row <= 30; ++row) {
        SCOPED_TRACE(row);
        const KittyImage& image = all[static_cast<std::size_t>(row - 1)];
        // Text rows are 16 pixels high. Row 2 starts at pixel 60 + 16 = 76, which is cell row 76 /
        // 20 + 1 = 4 with 16 pixels left over for Y. Unlike the sixel picture, this one is centred
        // over all the rows, the last included.
        const int top = (row - 1) * 16;
        // 800 x 600 pixels: the picture 80 pixels in and 60 down.
        EXPECT_EQ(image.row, (60 + top) / 20 + 1);
        EXPECT_EQ(image.keys.at("X"), "0");
        EXPECT_EQ(image.keys.at("Y"), std::to_string((60 + top) % 20));
        EXPECT_EQ(image.keys.at("i"), std::to_string(TerminalKittyRenderer::firstImageId + row));
        EXPECT_EQ(image.keys.at("p"), "1");
    }

    surface.drawBox(28, 380, 175, 21, 0);
    const std::string blink = renderer.frame(surface);
    const std::vector<KittyImage> changed = decodeKitty(blink);
    ASSERT_EQ(changed.size(), 1u);  // the box's own rectangle, over the bands
    const KittyImage& patch = changed[0];
    // The box edges are inclusive, so the patch is 175 + 1 pixels wide and 21 + 1 high. It is one
    // rectangle with the inside of the box, not four edges.
    EXPECT_EQ(patch.keys.at("s"), "176");
    EXPECT_EQ(patch.keys.at("v"), "22");
    EXPECT_EQ(patch.keys.at("z"), "1");
    EXPECT_EQ(patch.row, (60 + 380) / 20 + 1);
    EXPECT_EQ(patch.keys.at("X"), "8");  // x 80 + 28 in cell column 11 of 10 pixels
    EXPECT_EQ(patch.keys.at("Y"), "0");
    int wrong = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 176; ++x) {
            wrong += patch.pixels[static_cast<std::size_t>(y * 176 + x)] !=
                     surface.pixel(28 + x, 380 + y);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(blink.size(), 1024u);

    surface.drawBox(28, 380, 175, 21, 1);  // the next blink replaces the same image
    const std::vector<KittyImage> again = decodeKitty(renderer.frame(surface));
    ASSERT_EQ(again.size(), 1u);
    // The same id makes the new patch replace the old one, so blinking does not pile up images.
    EXPECT_EQ(again[0].keys.at("i"), patch.keys.at("i"));

    // Fills pixel rows 300 to 385, which are text rows 300 / 16 + 1 = 19 to 385 / 16 + 1 = 25. The
    // patch reaches down to pixel row 401, in text row 26, and that band is uncovered when the
    // patch goes.
    surface.fillBox(0, 300, 639, 85, 1);  // a large change: whole bands, and the patch goes
    std::vector<std::string> deleted;
    const std::vector<KittyImage> bands = decodeKitty(renderer.frame(surface), &deleted);
    EXPECT_EQ(deleted, std::vector<std::string>{patch.keys.at("i")});
    ASSERT_EQ(bands.size(), 8u);  // rows 19..25 changed, 26 lay under the patch too
    EXPECT_EQ(bands[0].keys.at("i"), std::to_string(TerminalKittyRenderer::firstImageId + 19));
    EXPECT_EQ(bands[7].keys.at("i"), std::to_string(TerminalKittyRenderer::firstImageId + 26));
    // After the switch from patch to bands the renderer must again know exactly what is shown, so
    // nothing is left to send.
    EXPECT_EQ(renderer.frame(surface), "");
}

}  // namespace
}  // namespace kitvu
