// The typeface module as the program opens it: this test program is linked as the program
// ships (its own libstdc++ and libgcc), opens kitvu-typefaces.so with dlopen and drives the C
// table alone, on fonts of a fontconfig configuration of its own: the sources of a request,
// a glyph through a buffer too short and then one that fits, what a typeface lacks, problems
// cut to the caller's buffer, and the listing.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/typefaces/typeface_module.h"
#include "support/test_fonts.h"

namespace {

using kitvu::test::dejaVuFile;
using kitvu::test::ukaiFile;
using kitvu::test::umingFile;

const kitvu_typeface_table* openModule() {
    void* handle = ::dlopen(KITVU_BUILD_DIR "/kitvu-typefaces.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ADD_FAILURE() << ::dlerror();
        return nullptr;
    }
    const auto entry =
        reinterpret_cast<kitvu_typeface_entry>(::dlsym(handle, KITVU_TYPEFACE_ENTRY));
    const kitvu_typeface_table* table = entry != nullptr ? entry() : nullptr;
    if (table != nullptr) {
        EXPECT_EQ(table->version, KITVU_TYPEFACE_TABLE_VERSION);
        EXPECT_EQ(table->tableSize, sizeof(kitvu_typeface_table));
    }
    return table;  // the handle stays open, as the program's does
}

void useFonts(const std::string& name, const std::vector<std::string>& fonts) {
    ::setenv("FONTCONFIG_FILE", kitvu::test::fontconfigWith(name, fonts).c_str(), 1);
}

std::string sourceName(const kitvu_typeface_table& t, const kitvu_typefaces* opened, size_t i) {
    char name[128];
    t.sourceName(opened, i, name, sizeof name);
    return name;
}

TEST(TypefaceModule, DrawsARequestThroughTheCTableIntoTheCallersBuffers) {
    const kitvu_typeface_table* t = openModule();
    ASSERT_NE(t, nullptr);
    useFonts("module-kai", {ukaiFile, umingFile});
    const kitvu_typeface_request request{24, "kai", nullptr, KITVU_TYPEFACE_REGION_SIMPLIFIED};
    kitvu_typefaces* opened = nullptr;
    char problem[256];
    char problemFile[256];
    ASSERT_EQ(t->open(&request, &opened, problem, sizeof problem, problemFile, sizeof problemFile),
              KITVU_TYPEFACE_OK)
        << problem;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(t->lineHeight(opened), 24);
    EXPECT_EQ(t->noticeCount(opened), 0u);
    ASSERT_EQ(t->sourceCount(opened), 2u);
    EXPECT_EQ(sourceName(*t, opened, 0), "AR PL UKai CN");
    EXPECT_EQ(sourceName(*t, opened, 1), "fontconfig's fallback");

    const uint32_t zhong = U'中';
    EXPECT_EQ(t->drawsAhead(opened), 1);  // an outline
    t->drawAhead(opened, &zhong, 1);
    EXPECT_EQ(t->holds(opened, 0, zhong), 1);
    uint8_t small[4];
    kitvu_typeface_glyph glyph{small, sizeof small, 0, 0, 0};
    ASSERT_EQ(t->glyph(opened, 0, zhong, &glyph), KITVU_GLYPH_BUFFER_SHORT);
    EXPECT_EQ(glyph.width, 24);
    EXPECT_EQ(glyph.height, 24);
    EXPECT_EQ(glyph.needed, 3u * 24u);
    std::vector<uint8_t> rows(glyph.needed);
    glyph.rows = rows.data();
    glyph.rowsSize = rows.size();
    ASSERT_EQ(t->glyph(opened, 0, zhong, &glyph), KITVU_GLYPH_DRAWN);
    int ink = 0;
    for (const uint8_t byte : rows) {
        ink += __builtin_popcount(byte);
    }
    EXPECT_GT(ink, 40);

    // A character no source holds, and a source that is not there.
    EXPECT_EQ(t->glyph(opened, 0, 0x10FFFD, &glyph), KITVU_GLYPH_NOT_HELD);
    EXPECT_EQ(t->holds(opened, 7, zhong), 0);
    EXPECT_EQ(t->glyph(opened, 7, zhong, &glyph), KITVU_GLYPH_NOT_HELD);
    t->close(opened);

    // UMing's own 12-pixel bitmaps: nothing to draw ahead.
    const kitvu_typeface_request strike{12, "AR PL UMing CN", nullptr, 0};
    ASSERT_EQ(t->open(&strike, &opened, nullptr, 0, nullptr, 0), KITVU_TYPEFACE_OK);
    EXPECT_EQ(t->drawsAhead(opened), 0);
    t->close(opened);
}

TEST(TypefaceModule, WhatTheTypefaceLacksIsNamedByTheFamilyThatDrawsIt) {
    const kitvu_typeface_table* t = openModule();
    ASSERT_NE(t, nullptr);
    useFonts("module-fallback", {umingFile, dejaVuFile});
    const kitvu_typeface_request request{24, "DejaVu Sans", "", KITVU_TYPEFACE_REGION_SIMPLIFIED};
    kitvu_typefaces* opened = nullptr;
    ASSERT_EQ(t->open(&request, &opened, nullptr, 0, nullptr, 0), KITVU_TYPEFACE_OK);
    EXPECT_EQ(t->holds(opened, 0, U'中'), 0);
    EXPECT_EQ(t->holds(opened, 1, U'中'), 1);
    char family[8];
    const size_t length = t->characterSourceName(opened, 1, U'中', family, sizeof family);
    EXPECT_EQ(length, std::string("AR PL UMing CN").size());
    EXPECT_STREQ(family, "AR PL U");  // cut to the buffer, ended by its zero byte
    EXPECT_EQ(t->characterSourceName(opened, 0, U'A', family, sizeof family), 0u);
    t->close(opened);
}

TEST(TypefaceModule, ProblemsComeBackAsCodesAndTextsInTheCallersBuffers) {
    const kitvu_typeface_table* t = openModule();
    ASSERT_NE(t, nullptr);
    useFonts("module-bad", {umingFile});
    const kitvu_typeface_request missing{24, "", "/nonexistent/font.ttf", 0};
    int unrelated = 0;
    auto* opened = reinterpret_cast<kitvu_typefaces*>(&unrelated);  // set to null on failure
    char problem[10];
    char problemFile[256];
    EXPECT_EQ(t->open(&missing, &opened, problem, sizeof problem, problemFile, sizeof problemFile),
              KITVU_TYPEFACE_PROBLEM);
    EXPECT_EQ(opened, nullptr);
    EXPECT_STREQ(problem, "No such f");
    EXPECT_STREQ(problemFile, "/nonexistent/font.ttf");

    const kitvu_typeface_request kai{24, "kai", "", 0};
    char whole[256];
    EXPECT_EQ(t->open(&kai, &opened, whole, sizeof whole, problemFile, sizeof problemFile),
              KITVU_TYPEFACE_PROBLEM);
    EXPECT_STREQ(whole, "no Kai typeface is installed (fonts-arphic-ukai has one)");
    EXPECT_STREQ(problemFile, "");
    t->close(nullptr);
}

TEST(TypefaceModule, TheListingSaysItsLengthAndComesWholeWhenItFits) {
    const kitvu_typeface_table* t = openModule();
    ASSERT_NE(t, nullptr);
    useFonts("module-listing", {ukaiFile});
    const std::string expected =
        "AR PL UKai CN\toutline\nAR PL UKai HK\toutline\nAR PL UKai TW\toutline\n"
        "AR PL UKai TW MBE\toutline\n";
    char shortText[16];
    size_t length = 0;
    ASSERT_EQ(t->listTypefaces(shortText, sizeof shortText, &length, nullptr, 0),
              KITVU_TYPEFACE_OK);
    EXPECT_EQ(length, expected.size());
    std::string text(length + 1, '\0');
    ASSERT_EQ(t->listTypefaces(text.data(), text.size(), &length, nullptr, 0), KITVU_TYPEFACE_OK);
    EXPECT_EQ(text.c_str(), expected);
}

}  // namespace
