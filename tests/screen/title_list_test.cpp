/*
 * Checks how loadTitleList turns the bytes after the two faces of a font file into glyph numbers.
 * The table and the long-title test build their fonts with makeFontFile, while the last test
 * passes raw bytes that end before a title could start. loadTitleOf writes the bytes to disk,
 * opens them as fontFileNumber, loads the list and copies it out. Each load has its own folder and
 * machine, so no case sees the entries of another.
 */
#include "screen/title_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/file_access.h"
#include "support/fake_host.h"

namespace kitvu::test {
namespace {

// Loads the title of a font file holding exactly `fontBytes`; the list, then every entry
// above titleCount, which must have stayed 0.
std::vector<int> loadTitleOf(const std::string& fontBytes) {
    // Declared before the machine so that it is destroyed after it: the folder goes only once the
    // machine that opened a file in it is gone.
    TemporaryFolder folder;
    writeFile("kitvu.fnt", fontBytes);
    FakeMachine machine;
    Program& p = machine.program;
    p.state.glyphSize = 16;
    openBinary(p, "kitvu.fnt", fontFileNumber);
    loadTitleList(p);
    std::vector<int> entries;
    for (int i = 1; i <= p.state.titleCount; ++i) {
        entries.push_back(p.state.titleList[static_cast<std::size_t>(i)]);
    }
    // titleList counts from 1, so with a titleCount of 3 this checks entries 4 to 40.
    for (int i = p.state.titleCount + 1; i <= 40; ++i) {
        EXPECT_EQ(p.state.titleList[static_cast<std::size_t>(i)], 0) << "entry " << i;
    }
    return entries;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(TitleList, TurnsTheTrailerIntoGlyphNumbers) {
    struct Case {
        const char* name;
        std::string title;
        bool terminated;
        std::vector<int> entries;
    };
    const std::vector<int> forty(40, 1);
    // The expected numbers fit (lead - 0xA1) * 94 + (second - 0xA1) + 1, less 752 (8 rows of 94)
    // for the leads B0 and FF. B0 A1 gives 15 * 94 + 1 - 752 = 659, and A8 A1 gives 7 * 94 + 1 =
    // 659 without the shift. "AA" gives -96 * 94 - 95 = -9119. The case with a 0x00 inside passes
    // its length, 5, because a plain literal would end at that byte.
    const Case cases[] = {
        {"empty title", "", true, {}},
        {"font ends with face 2", "", false, {}},
        {"a space is glyph 1", "\xB0\xA1 \xB0\xA2", true, {659, 1, 660}},
        {"a space drops the lone lead byte before it", "\xB0 \xA1\xA1", true, {1, 1}},
        {"the end drops a lone lead byte", "\xB0\xA1\xB0", true, {659}},
        {"the end of the file ends the title", "\xB0\xA1", false, {659}},
        {"the end of the file drops a lone lead byte", "\xB0\xA1\xB0", false, {659}},
        {"lead bytes A8..AF are not shifted", "\xA8\xA1", true, {659}},
        {"nothing after the 0x00 is read", std::string("\xB0\xA1\0\xB0\xA2", 5), false, {659}},
        {"bytes outside GB2312 still make entries", "AA\xFF\xFF", true, {-9119, 8179}},
        {"a title of 40 fills the list", repeated(" ", 40), true, forty},
        {"entries past the 40th are dropped", repeated(" ", 40) + "\xB0\xA1\xB0\xA2  ", true,
         forty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadTitleOf(makeFontFile(c.title, c.terminated)), c.entries);
    }
}

TEST(TitleList, KeepsTheFirstFortyOfALongTitle) {
    std::string title;
    std::vector<int> first40;
    // The second byte runs from 0xA1 to 0xD2, so the glyph numbers rise by one from 659 and the
    // last one kept is 698.
    for (int i = 0; i < 50; ++i) {
        title += "\xB0";
        title += static_cast<char>(0xA1 + i);
        if (i < 40) {
            first40.push_back(659 + i);
        }
    }
    EXPECT_EQ(loadTitleOf(makeFontFile(title)), first40);
}

TEST(TitleList, IsEmptyForAFontFileShorterThanItsFaces) {
    EXPECT_EQ(loadTitleOf(""), std::vector<int>{});
    // 1,000 bytes end far inside face 0; a title would start at byte 282,752.
    EXPECT_EQ(loadTitleOf(std::string(1000, '\xB0')), std::vector<int>{});
}

}  // namespace
}  // namespace kitvu::test
