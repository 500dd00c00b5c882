// `kitvu render --format=png` read back: the kind of file that the art's colours choose, the
// frames and line gaps around each block, and the same bytes through a pipe as into a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

// Joined by the compiler, so KITVU_BUILD_DIR has to be defined as a string literal.
const std::string builtFont = KITVU_BUILD_DIR "/kitvu.fnt";

// Reads four bytes, most significant first, so at + 3 must lie inside the string. The bytes 00 00
// 0C 80 give 3200. Each goes through unsigned char first, because where char is signed a byte such
// as 0xC8 would widen to 0xFFFFFFC8 and spoil the higher bits.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

// What the IHDR (and a PLTE right after it) say.
struct PngHead {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    // Stays 0 when no palette follows the header directly, which the grey and RGB cases rely on.
    std::uint32_t paletteEntries = 0;
};

// Works by fixed offsets: 8 bytes of signature, the IHDR length at 8, its name at 12, its 13 bytes
// of data from 16 and its checksum at 29. The next chunk then has its length at 33 and its name at
// 37. The 45 bytes demanded cover the signature, IHDR and one empty chunk, so the reads below stay
// in bounds. Anything shorter or without IHDR yields a head of zeros.
PngHead headOf(const std::string& png) {
    PngHead head;
    if (png.size() < 45 || png.compare(12, 4, "IHDR") != 0) {
        return head;
    }
    head.width = bigEndian(png, 16);
    head.height = bigEndian(png, 20);
    head.bitDepth = png[24];
    head.colourType = png[25];
    if (png.compare(37, 4, "PLTE") == 0) {
        // The length of a PLTE chunk counts bytes, three to an entry, so 6 means two colours.
        head.paletteEntries = bigEndian(png, 33) / 3;
    }
    return head;
}

class RenderPng : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kitvu-render-png-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    // Tests in one process share the folder name, so removing it here gives the next test an empty
    // one.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // The PNG of `text` on standard input with `options`.
    std::string png(const std::vector<std::string>& options, const std::string& text) {
        // The common arguments come first and the caller's options after them. The text goes
        // through standard input, which lets it hold several lines.
        std::vector<std::string> arguments = {"render", "--font=" + builtFont, "--format=png"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProcessResult run = runKitvu(arguments, text);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns a string. After a failure the caller still receives whatever was
        // written.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    // The picture read back through libpng, as black (0) and white (1).
    std::optional<Bitmap> readBack(const std::string& png) {
        const std::string file = path("read.png");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is opened for reading. Each call overwrites the previous picture.
        std::ofstream(file, std::ios::binary) << png;
        return readBitmapPng(file);
    }

    std::filesystem::path folder_;
};

TEST_F(RenderPng, TheArtsColoursChooseTheBitDepthAndThePalette) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bitDepth;
        int colourType;  // 0 grey, 2 RGB, 3 palette
        // The range allowed for the palette size. Cases without a palette use 0 and 0, and
        // two-colour cases pin it to 2.
        std::uint32_t leastEntries;
        std::uint32_t mostEntries;
    };
    const std::vector<Case> cases = {
        {"black on white", {}, 1, 0, 0, 0},
        {"one ink colour", {"--fg=navy"}, 1, 3, 2, 2},
        {"a background alone", {"--bg=yellow"}, 1, 3, 2, 2},
        {"ink and background, inverted", {"--fg=red", "--bg=black", "--invert"}, 1, 3, 2, 2},
        {"metal", {"--metal"}, 8, 3, 3, 256},
        {"the rainbow, framed", {"--rainbow", "--border=rounded"}, 8, 3, 3, 256},
        {"a gradient of more colours than a palette holds",
         {"--gradient=red,lime,blue"},
         8,
         2,
         0,
         0},
    };
    // 200 hanzi on one line: 3,200 pixels, more than 256 steps of each gradient's halves.
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "永";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One long line gives a gradient across the width enough pixels to show its many colours;
        // a short one might fit a palette and change the colour type expected.
        const std::string bytes = png(c.options, text + "\n");
        const PngHead head = headOf(bytes);
        EXPECT_EQ(head.bitDepth, c.bitDepth);
        EXPECT_EQ(head.colourType, c.colourType);
        EXPECT_GE(head.paletteEntries, c.leastEntries);
        EXPECT_LE(head.paletteEntries, c.mostEntries);
        const std::optional<Bitmap> picture = readBack(bytes);
        ASSERT_TRUE(picture.has_value()) << "libpng cannot read it back";
        // Ties the header parsed by hand to what libpng decoded, so a slip in the offsets of
        // headOf would show here.
        EXPECT_EQ(picture->width, static_cast<int>(head.width));
    }
}

// Padding inside a border, the border's line on its outer pixel, around each line, with the
// line gap between the framed blocks; the art inside is the plain picture's.
TEST_F(RenderPng, EachLineIsFramedAndTheFramedLinesStandApartByTheLineGap) {
    // The unframed picture is the reference for the pixels inside each frame.
    const std::optional<Bitmap> plain = readBack(png({}, "中\n"));
    const std::optional<Bitmap> framed =
        readBack(png({"--padding=1", "--border=single", "--line-gap=2"}, "中\n中\n"));
    ASSERT_TRUE(plain && framed);
    ASSERT_EQ(plain->width, 16);
    // One pixel of padding and two for the border, whose outer pixel is inked and whose inner one
    // is blank.
    const int ring = 1 + 2;
    // 16 + 2 * 3 = 22 pixels to a side. Two such boxes and a gap of 2 make the picture 46 high.
    const int box = 16 + 2 * ring;
    ASSERT_EQ(framed->width, box);
    ASSERT_EQ(framed->height, 2 * box + 2);
    const auto ink = [&](int x, int y) {
        return framed->pixels[static_cast<std::size_t>(y) * framed->width + x] == 0;
    };
    // The first box starts at row 0 and the second at row 24, after 22 rows of box and 2 of gap.
    for (const int top : {0, box + 2}) {
        SCOPED_TRACE(top);
        for (int i = 0; i < box; ++i) {
            EXPECT_TRUE(ink(i, top) && ink(i, top + box - 1)) << "the border's row at " << i;
            EXPECT_TRUE(ink(0, top + i) && ink(box - 1, top + i)) << "its column at " << i;
        }
        // Starts at 1 and ends before box - 1 because the corners belong to the inked line.
        // Offsets 1 and 2 from the top and the left are the blank part of the ring.
        for (int i = 1; i < box - 1; ++i) {
            EXPECT_FALSE(ink(i, top + 1) || ink(i, top + 2) || ink(1, top + i) || ink(2, top + i))
                << "the border's inner pixel and the padding at " << i;
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Pixel (0, 0) of the character lies at (3, 3) in the first box and at (3, 27) in
                // the second.
                EXPECT_EQ(ink(ring + x, top + ring + y), plain->pixels[y * 16 + x] == 0)
                    << "the art at " << x << ", " << y;
            }
        }
    }
    // Rows 22 and 23, between the last row of the first box and the first row of the second.
    for (int x = 0; x < box; ++x) {
        EXPECT_FALSE(ink(x, box) || ink(x, box + 1)) << "the line gap at " << x;
    }
}

// The ink pixels of the plain pixel style in 24-bit colour: "+" cells, with the colour of the
// escape before them, by (x, y).
std::map<std::pair<int, int>, std::string> terminalInk(const std::string& art) {
    std::map<std::pair<int, int>, std::string> ink;
    // Carried from cell to cell and across line ends, since an escape holds until another replaces
    // it.
    std::string colour;
    int x = 0;
    int y = 0;
    for (std::size_t at = 0; at < art.size(); ++at) {
        if (art[at] == '\x1b') {
            const std::size_t end = art.find('m', at);
            // Skips the escape byte and the bracket and stops before the "m".
            // "\x1b[38;2;220;20;60m" leaves "38;2;220;20;60", of which "220;20;60" is kept as the
            // colour.
            const std::string codes = art.substr(at + 2, end - at - 2);
            // Only 24-bit foreground codes count. A background or a reset leaves the colour as it
            // was, which does no harm because blank cells are not recorded.
            if (codes.rfind("38;2;", 0) == 0) {
                colour = codes.substr(5);
            }
            // Jumps to the "m" so that the loop steps past it. An escape takes no cell, so x must
            // not advance.
            at = end;
        } else if (art[at] == '\n') {
            x = 0;
            ++y;
        } else {
            if (art[at] == '+') {
                ink[{x, y}] = colour;
            }
            // One byte is one cell, which holds because the art compared here is plain single-byte
            // characters between the escapes.
            ++x;
        }
    }
    return ink;
}

// Each effect colours a PNG's pixels as it colours the terminal's cells of the same art, line
// by line, on the same paper.
TEST_F(RenderPng, ItsColoursAreTheTerminalArtsPixelForPixel) {
    const std::vector<std::vector<std::string>> effects = {
        {"--gradient=red,blue"},
        {"--gradient=red,lime,blue", "--gradient-direction=vertical"},
        {"--gradient=orange,navy", "--gradient-direction=diagonal"},
        {"--rainbow"},
        {"--metal"},
        {"--fg=crimson"},
    };
    const std::string text = "中国人\n永和\n";
    for (const std::vector<std::string>& effect : effects) {
        SCOPED_TRACE(effect.front() + (effect.size() > 1 ? " " + effect.back() : ""));
        std::vector<std::string> options = effect;
        // White paper is asked for in both outputs, so that a pixel without ink has the known
        // colour 255;255;255.
        options.push_back("--bg=white");
        // Output goes to a pipe here, so colour has to be forced, and COLORTERM set through env
        // asks for 24-bit values. --width=0 keeps the door's width from wrapping the lines, which
        // would move cells away from their pixels.
        std::vector<std::string> arguments = {
            "/usr/bin/env",        "COLORTERM=truecolor", KITVU_PROGRAM, "render",
            "--font=" + builtFont, "--color=always",      "--width=0"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProcessResult terminal = runProcess(arguments, text);
        ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
        const std::map<std::pair<int, int>, std::string> ink = terminalInk(terminal.out);
        // With no cells found, the comparison below would only be checking for white paper.
        ASSERT_FALSE(ink.empty());

        const std::string file = path("colours.png");
        std::ofstream(file, std::ios::binary) << png(options, text);
        const std::optional<Bitmap> picture = readRgbPng(file);
        ASSERT_TRUE(picture.has_value());
        // Two lines of text at 16 rows each. The terminal art has the same rows, so (x, y) means
        // the same place in both.
        ASSERT_EQ(picture->height, 32);
        int inked = 0;
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                // Three bytes to a pixel, rows one after another with no gap between them.
                const std::uint8_t* rgb =
                    picture->pixels.data() + 3 * (static_cast<std::size_t>(y) * picture->width + x);
                const std::string colour = std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) +
                                           ";" + std::to_string(rgb[2]);
                const auto cell = ink.find({x, y});
                if (cell == ink.end()) {
                    EXPECT_EQ(colour, "255;255;255") << "paper at " << x << ", " << y;
                } else {
                    EXPECT_EQ(colour, cell->second) << "ink at " << x << ", " << y;
                    ++inked;
                }
            }
        }
        // The loop meets only cells that lie inside the picture. Equal counts show that no inked
        // cell of the terminal fell beyond its edges.
        EXPECT_EQ(inked, static_cast<int>(ink.size()));
    }
}

// A long text, drawn on several threads, kept aside and encoded at the end either way.
TEST_F(RenderPng, ThroughAPipeAndIntoAFileTheBytesAreTheSame) {
    std::string text;
    // Every third line has 12 characters and the others 7, so the blocks differ in width while the
    // picture has a single one.
    for (int line = 0; line < 2000; ++line) {
        text += std::string("中国人永和九年") + (line % 3 == 0 ? "，岁在癸丑" : "") + "\n";
    }
    std::ofstream(path("input.txt"), std::ios::binary) << text;
    // The rainbow and the double border bring in colours and frames, so more than plain ink has to
    // come out alike. The paths are quoted for the shell.
    const std::string render = std::string("'") + KITVU_PROGRAM + "' render --font='" + builtFont +
                               "' --format=png --rainbow --border=double <'" + path("input.txt") +
                               "'";
    // The shell opens the output file itself, so the program's standard output is a regular file
    // here and a pipe in the next command.
    ASSERT_EQ(runProcess({"/bin/sh", "-c", render + " >'" + path("file.png") + "'"}).exitCode, 0);
    ASSERT_EQ(
        runProcess({"/bin/sh", "-c", render + " | cat >'" + path("piped.png") + "'"}).exitCode, 0);
    std::ifstream file(path("file.png"), std::ios::binary);
    std::ifstream piped(path("piped.png"), std::ios::binary);
    const std::string intoAFile(std::istreambuf_iterator<char>(file), {});
    const std::string throughAPipe(std::istreambuf_iterator<char>(piped), {});
    EXPECT_GT(intoAFile.size(), 1000u);
    // Compared inside EXPECT_TRUE so that a failure does not print two pictures' worth of binary
    // data.
    EXPECT_TRUE(intoAFile == throughAPipe);
    // 16 rows of glyph and 4 of double border for each line, 40,000 in all, with no gap between
    // the blocks.
    EXPECT_EQ(headOf(intoAFile).height, 2000u * (16 + 4));
    // Equal bytes could still be equally broken, so one of the two is decoded as well.
    const std::optional<Bitmap> picture = readBack(intoAFile);
    ASSERT_TRUE(picture.has_value());
}

}  // namespace
}  // namespace kitvu::test
