#include "screen/fixed_screen.h"

#include <array>
#include <string>

#include "core/display_ops.h"
#include "core/steps.h"
#include "screen/glyph_strip.h"
#include "screen/screen_layout.h"
#include "screen/title_list.h"

namespace kitvu {

namespace {

constexpr std::string_view version = "1.00";
constexpr std::string_view statusStart = "(^A - ^Z):                SYMBOL(";
constexpr std::string_view statusEnd = "): +  SAVE TO: temp.txt";
constexpr std::string_view helpStart = " use ";
constexpr std::string_view helpEnd =
    ", <ESC> and <ENTER> to chose; <SPACE> to move cursor; <F1> delete";
constexpr std::string_view letterLabels =
    " a b c d e f g h i j k l m n o p q r s t u v w x y z A B C D E F G H I J K L M";

constexpr char upArrow = 24;
constexpr char downArrow = 25;
constexpr char rightArrow = 26;
constexpr char leftArrow = 27;

constexpr std::int16_t titleTop = 14;
constexpr std::int16_t titleLeft = 3;
constexpr std::int16_t labelTop = 383;
constexpr int ruleLength = 79;  // column 80 stays blank

struct LabelGlyph {
    GlyphNumber glyph;
    std::int16_t left;
};

// 拼音输入 over the section jump, 简体 and 繁体 over the two faces.
constexpr std::array<LabelGlyph, 8> labelGlyphs = {{
    {2746, 31},
    {3938, 47},
    {3170, 63},
    {2989, 79},
    {1868, 214},
    {3359, 230},
    {1333, 251},
    {3359, 267},
}};

void writeChar(Program& p, char code) {
    p.screen.writeText(std::string(1, code));
}

// One text output per character, so that each applies the line-end rule on its own.
void writeRule(Program& p, std::int16_t row, char code) {
    moveTextCursor(p, row, 1);
    for (int i = 0; i < ruleLength; ++i) {
        writeChar(p, code);
    }
}

void drawTitle(Program& p) {
    ProgramState& s = p.state;
    s.drawY = titleTop;
    // A title of more than 38 glyphs runs off the right edge, and putImage ends the program
    // there, before anything else of the screen is drawn.
    const std::int16_t n = s.titleCount;
    for (std::int16_t i = 1; i <= n; ++i) {
        s.drawX = static_cast<std::int16_t>(i * s.glyphSize + titleLeft);
        s.stripCursor = s.titleList[static_cast<std::size_t>(i)];
        drawGlyph(p);
    }
}

void drawStatusLine(Program& p) {
    moveTextCursor(p, layout::statusRow, layout::statusColumn);
    p.screen.writeText(statusStart);
    writeChar(p, upArrow);
    writeChar(p, ' ');
    writeChar(p, downArrow);
    p.screen.writeTextLine(statusEnd);
}

void drawHelpLine(Program& p) {
    moveTextCursor(p, 23, 1);
    p.screen.writeText(helpStart);
    for (const char code : {leftArrow, ' ', rightArrow, ' ', upArrow, ' ', downArrow}) {
        writeChar(p, code);
    }
    p.screen.writeTextLine(helpEnd);
}

void drawLabelGlyphs(Program& p) {
    ProgramState& s = p.state;
    s.drawY = labelTop;
    for (const LabelGlyph& label : labelGlyphs) {
        s.drawX = label.left;
        s.stripCursor = label.glyph;
        drawGlyph(p);
    }
}

}  // namespace

void drawFixedScreen(Program& p) {
    {
        StepScope step(p, step::loadTitle);
        loadTitleList(p);
    }
    {
        StepScope step(p, step::drawTitle);
        drawTitle(p);
    }
    // The texts come after the title: where they share cells with title glyphs, the whole
    // cell is painted over them.
    moveTextCursor(p, 2, 21);
    p.screen.writeTextLine(version);
    moveTextCursor(p, 2, 57);
    p.screen.writeTextLine(contactAddress);
    // The status line goes before the label glyphs, so that its blanks do not erase them.
    drawStatusLine(p);
    drawHelpLine(p);
    writeRule(p, 3, '=');
    writeRule(p, 22, '=');
    writeRule(p, 26, '.');
    moveTextCursor(p, 28, 1);
    p.screen.writeTextLine(letterLabels);
    {
        StepScope step(p, step::drawLabels);
        drawLabelGlyphs(p);
    }
    // Face 1 is current at start; the face selector moves this box.
    const layout::Box face = layout::faceBox(layout::firstFaceEdge);
    p.screen.drawBox(face.x, face.y, face.width, face.height, 1);
    p.screen.drawLine(3, 370, 630, 370);
}

}  // namespace kitvu
