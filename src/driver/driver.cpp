/*
 * Prepares the shared program state, then runs the screen, font, strip and selection steps in a
 * fixed order, saves the output and closes the files. A ProgramError skips the steps that remain,
 * and runProgram turns the way the run ended into an exit code.
 */
#include "driver/driver.h"

#include "core/display_ops.h"
#include "core/errors.h"
#include "core/file_access.h"
#include "core/steps.h"
#include "font/pinyin_sections.h"
#include "input/main_selection.h"
#include "output/text_art_writer.h"
#include "screen/fixed_screen.h"
#include "screen/glyph_strip.h"

namespace kitvu {

void runDriver(Program& p) {
    ProgramState& s = p.state;
    s.fontName = "kitvu.fnt";
    s.glyphSize = 16;
    s.outputName = "TEMP.TXT";
    s.glyphImage[1] = s.glyphSize;
    s.glyphImage[2] = s.glyphSize;
    // The table is filled from index 1 while the source counts from 0: entry 1 takes element 0,
    // entry 26 element 25.
    for (std::size_t entry = 1; entry <= 26; ++entry) {
        s.sectionTable[entry] = pinyinSectionStarts[entry - 1];
    }
    {
        StepScope step(p, step::clearScreen);
        clearScreen(p);
    }
    {
        StepScope step(p, step::setScreenMode);
        setScreenMode(p);
    }
    {
        StepScope step(p, step::openFont);
        // Either way the font gets the same file number, so the close below serves both.
        if (p.fontElsewhere.empty()) {
            openBinary(p, s.fontName, fontFileNumber);
        } else {
            openForReading(p, p.fontElsewhere, fontFileNumber);
        }
    }
    for (std::size_t entry = 0; entry <= 5; ++entry) {
        s.slotSymbol[entry] = 43;
    }
    {
        StepScope step(p, step::fixedScreen);
        drawFixedScreen(p);
    }
    {
        StepScope step(p, step::firstStrip);
        s.stripCursor = 200;
        drawStrip(p);
    }
    {
        StepScope step(p, step::mainSelection);
        runMainSelection(p);
    }
    p.selectionEnded = true;
    saveOutput(p);
    {
        StepScope step(p, step::closeFiles);
        closeFile(p, fontFileNumber);
        closeFile(p, outputFileNumber);
    }
    endProgram(p);
}

int runProgram(Program& p) {
    try {
        // Two levels, because a handler does not catch what its sibling throws: a ProgramEnd
        // leaving reportError still reaches the outer catch.
        try {
            runDriver(p);
        } catch (const ProgramError& error) {
            reportError(p, error);
        }
    } catch (const ProgramEnd& end) {
        return end.exitCode;
    }
    return 0;
}

}  // namespace kitvu
