#include "output/text_art_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/file_access.h"
#include "core/steps.h"

namespace kitvu {

namespace {

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t lineEnd[2] = {0x0D, 0x0A};
// The screen has 80 columns; the art keeps to them, so pixel 16 of slot 5 is left out.
constexpr int lastColumn = 80;

void writeLineEnd(Program& p) {
    writeBytes(p, outputFileNumber, lineEnd, 2);
}

}  // namespace

void saveOutput(Program& p) {
    if (p.state.slotCount == 0) {
        return;
    }
    // The old file is not deleted first: the art goes to a new file that takes its place only
    // once it is whole, so that a full or failing disk never costs the old art.
    {
        StepScope scope(p, step::openOutput);
        openReplacement(p, p.state.outputName, outputFileNumber);
    }
    StepScope scope(p, step::writeOutput);
    writeTextArt(p);
    const std::int64_t written = p.files.at(outputFileNumber).position;
    commitReplacement(p, outputFileNumber);
    p.writtenName = p.state.outputName;
    p.writtenBytes = written;
}

void writeTextArt(Program& p) {
    const ProgramState& s = p.state;
    if (s.slotCount == 0) {
        return;
    }
    seekTo(p, outputFileNumber, 1);
    const int slots = s.slotCount;
    const int size = s.glyphSize;
    // The same margin before every slot, the rest of the 80 columns left over at the right;
    // never below 0, so that slots wider than the screen are written touching.
    const double share = (80.0 - static_cast<double>(size) * slots) / (slots + 1);
    const auto marginWidth = static_cast<std::int16_t>(std::max(0.0, std::floor(share)));

    for (int i = 0; i < 4; ++i) {
        writeLineEnd(p);
    }
    for (int r = 1; r <= size; ++r) {
        for (int k = 1; k <= slots; ++k) {
            const auto symbol =
                static_cast<std::uint8_t>(s.slotSymbol[static_cast<std::size_t>(k)]);
            for (int m = 0; m < marginWidth; ++m) {
                writeBytes(p, outputFileNumber, &blank, 1);
            }
            for (int i = 1; i <= size; ++i) {
                const int c = (k - 1) * size + i;
                if (c == lastColumn) {
                    continue;
                }
                const bool inked =
                    s.canvas[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
                writeBytes(p, outputFileNumber, inked ? &symbol : &blank, 1);
            }
        }
        writeLineEnd(p);
    }
    writeLineEnd(p);
}

}  // namespace kitvu
