/*
 * Turns screens, bitmaps and glyph records into comparable pictures and checks whole screens
 * against PNG files. startWithFont prepares a machine for drawing, while runToEnd runs the program
 * and keeps a copy of its final surface. pixelRows and patternGlyph both yield '#' and '.' rows,
 * so what was drawn can be compared directly with what the font holds. matchesGolden records or
 * compares one bitmap, and on a mismatch of pixels leaves two images in the build folder.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "core/file_access.h"
#include "driver/driver.h"

namespace kitvu::test {

namespace {

// A glyph is 16 rows of 2 bytes, and a face is 4,418 such records: 4,418 * 32 = 141,376. These
// must agree with the layout that makeFontFile writes.
constexpr int recordBytes = 32;
constexpr int faceBytes = 141376;

// pixelAt receives coordinates of the whole surface, not of the region, and nothing is clipped
// here: the caller keeps the region inside the picture.
template <typename PixelAt>
Picture rowsOf(int x, int y, int w, int h, PixelAt pixelAt) {
    Picture rows;
    for (int row = y; row < y + h; ++row) {
        std::string line;
        for (int column = x; column < x + w; ++column) {
            line += pixelAt(column, row) ? '#' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

// Two bytes make a row, high byte first and its top bit leftmost. The bytes 2 and 10 are 0x020A
// and give "......#.....#.#.", the top row of patternGlyph(1, 0). An odd byte at the end is left
// out.
Picture bytesPicture(const std::vector<std::uint8_t>& bytes) {
    Picture rows;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned bits = (unsigned{bytes[i]} << 8) | bytes[i + 1];
        std::string line;
        for (int bit = 15; bit >= 0; --bit) {
            line += (bits >> bit) & 1U ? '#' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

// Only the exact value 1 records; with another value the goldens are compared.
bool recording() {
    const char* value = std::getenv("KITVU_RECORD_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

std::string goldenPath(const std::string& name) {
    return std::string(KITVU_TEST_DATA) + "/golden/" + name + ".png";
}

// Differing pixels red; agreeing ones dimmed, so that the picture stays readable around them.
std::vector<std::uint8_t> diffImage(const Bitmap& actual, const Bitmap& golden) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(actual.pixels.size() * 3);
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        if (actual.pixels[i] != golden.pixels[i]) {
            rgb.insert(rgb.end(), {255, 0, 0});
        } else {
            const std::uint8_t grey = actual.pixels[i] ? 110 : 0;
            rgb.insert(rgb.end(), {grey, grey, grey});
        }
    }
    return rgb;
}

}  // namespace

// Writes into the current folder, so the test needs a TemporaryFolder first. The file must be
// written before openBinary so that this font is the one opened.
void startWithFont(FakeMachine& machine, const std::string& font) {
    writeFile("kitvu.fnt", font);
    ProgramState& s = machine.program.state;
    s.glyphSize = 16;
    s.glyphImage[1] = 16;
    s.glyphImage[2] = 16;
    machine.program.screen.setScreenMode();
    openBinary(machine.program, "kitvu.fnt", fontFileNumber);
}

Picture pixelRows(const DisplaySurface& surface, int x, int y, int w, int h) {
    return rowsOf(x, y, w, h, [&](int px, int py) { return surface.pixel(px, py) != 0; });
}

Picture pixelRows(const Bitmap& bitmap, int x, int y, int w, int h) {
    return rowsOf(x, y, w, h, [&](int px, int py) {
        return bitmap.pixels[static_cast<std::size_t>(py) * bitmap.width + px] != 0;
    });
}

// Uses the same patternRow as makeFontFile, so the rows match the font without reading it back.
Picture patternGlyph(int n, int face) {
    std::vector<std::uint8_t> bytes;
    for (int r = 1; r <= 16; ++r) {
        const auto [first, second] = patternRow(n, r, face);
        bytes.push_back(first);
        bytes.push_back(second);
    }
    return bytesPicture(bytes);
}

void setGlyph(std::string& font, int n, int face, const Picture& rows) {
    // Glyphs count from 1 and faces from 0: glyph 3 of face 1 starts at 141,376 + 2 * 32 =
    // 141,440.
    const std::size_t start =
        static_cast<std::size_t>(face) * faceBytes + static_cast<std::size_t>(n - 1) * recordBytes;
    // Grows only to the end of this record, so a font made this way may stop before its second
    // face or its title.
    if (font.size() < start + recordBytes) {
        font.resize(start + recordBytes, '\0');
    }
    for (std::size_t r = 0; r < 16; ++r) {
        unsigned bits = 0;
        for (std::size_t c = 0; c < 16; ++c) {
            // Missing rows, short rows and characters other than '#' give 0 bits. Column 0 is
            // shifted in first and ends up as bit 15, the leftmost pixel.
            bits = (bits << 1) | (r < rows.size() && c < rows[r].size() && rows[r][c] == '#');
        }
        font[start + 2 * r] = static_cast<char>(bits >> 8);
        font[start + 2 * r + 1] = static_cast<char>(bits & 0xFF);
    }
}

std::string cellText(const DisplaySurface& surface, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) {
        const int code = surface.cellCode(row, c);
        // A cell whose code really is 0x7F looks the same as one without a code.
        text += code == DisplaySurface::noCode ? '\x7f' : static_cast<char>(code);
    }
    return text;
}

EndOfRun runToEnd(FakeMachine& machine) {
    EndOfRun end;
    // The surface is copied inside the hook because it may change once the display is restored.
    machine.host.atEnd = [&end](const DisplaySurface& surface) {
        end.surface = std::make_unique<DisplaySurface>(surface);
    };
    end.exitCode = runProgram(machine.program);
    // When the run ended without calling the hook, the screen as it stands now is taken instead.
    if (!end.surface) {
        end.surface = std::make_unique<DisplaySurface>(machine.program.screen);
    }
    return end;
}

::testing::AssertionResult matchesGolden(const Bitmap& actual, const std::string& name) {
    const std::string path = goldenPath(name);
    // Recording replaces a golden without comparing, so the test passes unless the file cannot be
    // written.
    if (recording()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!writeBitmapPng(path, actual)) {
            return ::testing::AssertionFailure() << "cannot write the golden " << path;
        }
        std::cout << "recorded the golden " << path << "\n";
        return ::testing::AssertionSuccess();
    }
    const std::optional<Bitmap> golden = readBitmapPng(path);
    if (!golden) {
        return ::testing::AssertionFailure()
               << "no golden " << path << "; record it with KITVU_RECORD_GOLDEN=1";
    }
    // Sizes are settled first, since the loop below and diffImage use one index for both pixel
    // arrays.
    if (golden->width != actual.width || golden->height != actual.height) {
        return ::testing::AssertionFailure()
               << "the golden " << path << " is " << golden->width << " x " << golden->height
               << ", the screen " << actual.width << " x " << actual.height;
    }
    int differing = 0;
    // The box starts inside out, so the first differing pixel sets all four sides: a single one at
    // (3, 7) gives x 3..3, y 7..7.
    int left = actual.width, top = actual.height, right = -1, bottom = -1;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * actual.width + x;
            if (actual.pixels[i] != golden->pixels[i]) {
                ++differing;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    // The images go to the build folder, so a failing run leaves the golden itself unchanged.
    const std::string folder = std::string(KITVU_BUILD_DIR) + "/golden-diff";
    std::filesystem::create_directories(folder);
    const std::string diffPath = folder + "/" + name + ".diff.png";
    const std::string actualPath = folder + "/" + name + ".actual.png";
    writeRgbPng(diffPath, actual.width, actual.height, diffImage(actual, *golden));
    writeBitmapPng(actualPath, actual);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from the golden " << path << ", within x " << left
           << ".." << right << ", y " << top << ".." << bottom << "; diff image " << diffPath
           << ", screen " << actualPath;
}

}  // namespace kitvu::test
