// Which typeface draws each size: the defaults by size, generic and family names, bitmap-only
// families at sizes they lack, nothing installed, and the listing of --list-typefaces.
#include "font/typeface_choice.h"

#include <gtest/gtest.h>

namespace kitvu {
namespace {

// Feeds hand-built lists of installed faces to chooseTypeface and typefaceListing, so the results
// do not depend on the fonts of the machine that runs the tests. A choice comes back in one of
// three forms: a face, with a notice if its glyphs must be scaled; no face and an error, when a
// name asked for cannot be met; or no face and a notice, when the 16-pixel glyphs are drawn
// instead. The helpers build entries for CJK faces, with an outline or with a single bitmap
// strike.
InstalledFace outline(std::string family, std::vector<int> strikes = {}) {
    return {family, family + ".ttc", 0, true, true, std::move(strikes), {}};
}
// One entry holds one size, as each size has its own file. A bitmap family of several sizes is
// therefore several entries of the same family name, which the choice and the listing have to take
// together.
InstalledFace strike(std::string family, int size) {
    return {family, family + std::to_string(size) + ".pcf", 0, false, true, {size}, {}};
}

// A machine with much installed, in no particular order.
const std::vector<InstalledFace> wellStocked{
    outline("WenQuanYi Zen Hei"),
    outline("AR PL UKai CN"),
    strike("WenQuanYi Bitmap Song", 12),
    strike("WenQuanYi Bitmap Song", 13),
    strike("WenQuanYi Bitmap Song", 15),
    outline("AR PL UMing CN", {11, 12, 13, 14, 15, 16}),
    outline("Noto Serif CJK SC"),
    outline("Noto Sans CJK SC"),
    outline("LXGW WenKai"),
    {"DejaVu Sans", "DejaVuSans.ttf", 0, true, false, {}, {}},
    outline("Unifont"),
};

TEST(TypefaceChoice, EachSizeAndNameFindsItsFace) {
    const std::vector<InstalledFace> onlyUming{outline("AR PL UMing CN", {12, 16})};
    const std::vector<InstalledFace> onlyHei{outline("WenQuanYi Zen Hei")};
    struct Case {
        int size;
        std::string asked;
        // Each case names its own machine, so the same request can be tried where much is
        // installed and where a single family is.
        const std::vector<InstalledFace>* faces;
        std::string family;
        int drawSize;
    };
    // At 12 and 13 pixels the bitmap family wins although UMing has strikes of those sizes too; at
    // 14 it has none, so UMing's strike is next. Where no strike fits, the outlines follow in
    // order of preference, not of installation. Generic names and family names match in any case
    // of letters, and a generic name still prefers a strike: "serif" gives the bitmap family at 12
    // pixels, while "song" gives Noto Serif at 32.
    const Case cases[] = {
        {12, "", &wellStocked, "WenQuanYi Bitmap Song", 12},
        {13, "", &wellStocked, "WenQuanYi Bitmap Song", 13},
        {14, "", &wellStocked, "AR PL UMing CN", 14},  // UMing's own 14-pixel strike
        {24, "", &wellStocked, "Noto Serif CJK SC", 24},
        {48, "", &wellStocked, "Noto Serif CJK SC", 48},
        {24, "", &onlyUming, "AR PL UMing CN", 24},
        {24, "", &onlyHei, "WenQuanYi Zen Hei", 24},  // any CJK outline
        {24, "kai", &wellStocked, "AR PL UKai CN", 24},
        {24, "KAI", &wellStocked, "AR PL UKai CN", 24},
        {24, "hei", &wellStocked, "Noto Sans CJK SC", 24},
        {24, "sans", &onlyHei, "WenQuanYi Zen Hei", 24},
        {12, "serif", &wellStocked, "WenQuanYi Bitmap Song", 12},
        {32, "song", &wellStocked, "Noto Serif CJK SC", 32},
        {32, "ar pl ukai cn", &wellStocked, "AR PL UKai CN", 32},
        {32, "Noto Sans CJK", &wellStocked, "Noto Sans CJK SC", 32},  // the simplified member
        {20, "DejaVu Sans", &wellStocked, "DejaVu Sans", 20},
        {15, "WenQuanYi Bitmap Song", &wellStocked, "WenQuanYi Bitmap Song", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " px, asked '" + c.asked + "'");
        const TypefaceChoice choice = chooseTypeface(c.size, c.asked, *c.faces);
        EXPECT_EQ(choice.error, "");
        // The face found draws at the very size asked in these cases, so there is nothing to tell
        // the user.
        EXPECT_EQ(choice.notice, "");
        ASSERT_NE(choice.face, nullptr);
        EXPECT_EQ(choice.face->family, c.family);
        EXPECT_EQ(choice.drawSize, c.drawSize);
    }
}

TEST(TypefaceChoice, TheFamiliesOfTheTextsRegionComeFirst) {
    const std::vector<InstalledFace> regions{
        outline("Noto Serif CJK SC"),       outline("Noto Serif CJK JP"),
        outline("Noto Serif CJK TC"),       outline("AR PL UMing CN"),
        outline("AR PL UMing TW"),          outline("AR PL UKai CN"),
        strike("WenQuanYi Bitmap Song", 12)};
    struct Case {
        TypefaceRegion region;
        int size;
        std::string asked;
        std::string family;
    };
    // The region only reorders the candidates. It picks the member when a family is named without
    // its region, falls back to a neighbour when its own is not installed, and gives way to a full
    // family name, to the one face of a style and to a strike of the exact size.
    const Case cases[] = {
        {TypefaceRegion::simplified, 24, "", "Noto Serif CJK SC"},
        {TypefaceRegion::taiwan, 24, "", "Noto Serif CJK TC"},
        {TypefaceRegion::hongkong, 24, "", "Noto Serif CJK TC"},  // no HK installed
        {TypefaceRegion::japan, 24, "song", "Noto Serif CJK JP"},
        {TypefaceRegion::japan, 24, "Noto Serif CJK", "Noto Serif CJK JP"},
        {TypefaceRegion::taiwan, 24, "AR PL UMing CN", "AR PL UMing CN"},  // asked by name
        {TypefaceRegion::taiwan, 24, "kai", "AR PL UKai CN"},              // the only Kai
        {TypefaceRegion::taiwan, 12, "", "WenQuanYi Bitmap Song"},         // its strike still first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family + " for '" + c.asked + "'");
        const TypefaceChoice choice = chooseTypeface(c.size, c.asked, regions, c.region);
        ASSERT_NE(choice.face, nullptr) << choice.error;
        EXPECT_EQ(choice.face->family, c.family);
    }
}

TEST(TypefaceChoice, ABitmapFamilyAtASizeItLacksIsScaledFromTheBestStrikeAndSaysSo) {
    struct Case {
        int size;
        int drawSize;
        std::string notice;
    };
    // The strikes are 12, 13 and 15. One that divides the size evenly is preferred to a larger
    // one: 24 is 2 * 12 and 39 is 3 * 13, so 15 is passed over. None divides 20 or 8, so the
    // nearest strike is scaled, 15 down the list for 20 and 12 for 8.
    const Case cases[] = {
        {24, 12,
         "WenQuanYi Bitmap Song has no 24-pixel glyphs; its 12-pixel glyphs are drawn twice as "
         "large"},
        {39, 13,
         "WenQuanYi Bitmap Song has no 39-pixel glyphs; its 13-pixel glyphs are drawn three "
         "times as large"},
        {20, 15,
         "WenQuanYi Bitmap Song has no 20-pixel glyphs; its 15-pixel glyphs are scaled to 20 "
         "pixels"},
        {8, 12,
         "WenQuanYi Bitmap Song has no 8-pixel glyphs; its 12-pixel glyphs are scaled to 8 "
         "pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The family is asked for by name because the default choice at 24 pixels would take an
        // outline and never scale a strike.
        const TypefaceChoice choice = chooseTypeface(c.size, "WenQuanYi Bitmap Song", wellStocked);
        ASSERT_NE(choice.face, nullptr);
        EXPECT_EQ(choice.drawSize, c.drawSize);
        EXPECT_EQ(choice.notice, c.notice);
    }
}

// A file may claim strikes of no pixels (a BDF of PIXEL_SIZE 0) or of more than anything is
// drawn at: they are no strikes, so nothing is divided by them or drawn a million pixels high.
TEST(TypefaceChoice, StrikesOfNoPixelsOrOfHugeSizesAreNoStrikes) {
    const std::vector<InstalledFace> claimed{
        {"Zero Song", "zero.bdf", 0, false, true, {0, 12, -3, 1 << 30}, {}},
        {"Nothing Song", "nothing.bdf", 0, false, true, {0}, {}},
    };
    // Of the four sizes claimed only 12 counts, and as 16 is no multiple of it, the 12-pixel
    // glyphs are the ones to scale.
    const TypefaceChoice scaled = chooseTypeface(16, "Zero Song", claimed);
    ASSERT_NE(scaled.face, nullptr);
    EXPECT_EQ(scaled.drawSize, 12);
    EXPECT_EQ(strikesOf(claimed[0]), std::vector<int>{12});
    const TypefaceChoice none = chooseTypeface(16, "Nothing Song", claimed);
    EXPECT_EQ(none.face, nullptr);
    EXPECT_EQ(none.error, "Nothing Song holds no glyphs of any size");
    // The default choice passes over a family of no strike rather than scaling from one.
    EXPECT_EQ(chooseTypeface(16, "", std::span(&claimed[1], 1)).face, nullptr);
    // A family left with no strike and no outline is not listed at all.
    EXPECT_EQ(typefaceListing(claimed), std::vector<std::string>{"Zero Song\tbitmap 12 px"});
}

TEST(TypefaceChoice, WithNoCjkTypefaceUnifontIsDrawnAtTheSizeAndSaidOnce) {
    const std::vector<InstalledFace> latinOnly{
        {"DejaVu Sans", "DejaVuSans.ttf", 0, true, false, {}, {}}, outline("Unifont")};
    // 32 and 48 are whole multiples of 16 and are worded as such; 24 is one and a half times 16,
    // so its notice speaks of scaling.
    for (const auto& [size, notice] : std::vector<std::pair<int, std::string>>{
             {32,
              "no CJK typeface for 32 pixels is installed; the 16-pixel glyphs of kitvu.fnt and "
              "GNU Unifont are drawn twice as large"},
             {48,
              "no CJK typeface for 48 pixels is installed; the 16-pixel glyphs of kitvu.fnt and "
              "GNU Unifont are drawn three times as large"},
             {24,
              "no CJK typeface for 24 pixels is installed; the 16-pixel glyphs of kitvu.fnt and "
              "GNU Unifont are scaled to 24 pixels"}}) {
        SCOPED_TRACE(size);
        // The null pointer stands for an empty list: having nothing installed must give the same
        // answer as having only a Latin face and Unifont, which does not count as a CJK typeface
        // for the default choice.
        for (const auto* faces :
             {&latinOnly, static_cast<const std::vector<InstalledFace>*>(nullptr)}) {
            const TypefaceChoice choice =
                faces != nullptr ? chooseTypeface(size, "", *faces) : chooseTypeface(size, "", {});
            EXPECT_EQ(choice.face, nullptr);
            // The empty error is what tells this fallback from a refused name, since the face is
            // null in both.
            EXPECT_EQ(choice.error, "");
            EXPECT_EQ(choice.drawSize, 16);
            EXPECT_EQ(choice.notice, notice);
        }
    }
}

TEST(TypefaceChoice, ANameNotInstalledIsAnErrorThatSaysWhatToDo) {
    EXPECT_EQ(chooseTypeface(24, "Comic Hanzi", wellStocked).error,
              "no typeface named \"Comic Hanzi\" is installed ('kitvu render --list-typefaces' "
              "lists those that are)");
    // A generic name is not met by a face of another style: UMing is a CJK outline, yet asking for
    // Kai fails and the error names a package that has one.
    const std::vector<InstalledFace> onlyUming{outline("AR PL UMing CN")};
    EXPECT_EQ(chooseTypeface(24, "kai", onlyUming).error,
              "no Kai typeface is installed (fonts-arphic-ukai has one)");
    EXPECT_EQ(chooseTypeface(24, "hei", {}).error,
              "no Hei typeface is installed (fonts-wqy-zenhei has one)");
}

TEST(TypefaceChoice, EmbeddedStrikesAreReadOnlyForTheFacesAChoiceConsiders) {
    std::vector<std::string> read;
    std::vector<InstalledFace> faces{outline("AR PL UKai CN"), outline("Noto Serif CJK SC"),
                                     outline("AR PL UMing CN")};
    for (InstalledFace& face : faces) {
        // The family is copied into the callback, but the log is held by reference, so `read` must
        // outlive the faces' use.
        face.embeddedStrikes = [&read, family = face.family] {
            read.push_back(family);
            return family == "AR PL UMing CN" ? std::vector<int>{12} : std::vector<int>{};
        };
    }
    const TypefaceChoice atTwelve = chooseTypeface(12, "", faces);
    ASSERT_NE(atTwelve.face, nullptr);
    EXPECT_EQ(atTwelve.face->family, "AR PL UMing CN");
    // The order counts as well as the names. Noto Serif is read first and has no strike, then
    // UMing offers 12 and is chosen; UKai, though first in the list, is not a candidate here and
    // stays unread.
    EXPECT_EQ(read, (std::vector<std::string>{"Noto Serif CJK SC", "AR PL UMing CN"}));
    // Each file is read once, whatever is asked after.
    EXPECT_EQ(chooseTypeface(24, "", faces).face->family, "Noto Serif CJK SC");
    EXPECT_EQ(read.size(), 2u);
}

TEST(TypefaceChoice, TheListingHasEachCjkFamilyOnceWithItsOutlineAndStrikes) {
    // Sorted by family, not in the order installed. The three bitmap entries become one line with
    // their sizes joined, and DejaVu Sans is left out as it is not marked as CJK.
    const std::vector<std::string> expected{
        "AR PL UKai CN\toutline",
        "AR PL UMing CN\toutline, bitmap 11 12 13 14 15 16 px",
        "LXGW WenKai\toutline",
        "Noto Sans CJK SC\toutline",
        "Noto Serif CJK SC\toutline",
        "Unifont\toutline",
        "WenQuanYi Bitmap Song\tbitmap 12 13 15 px",
        "WenQuanYi Zen Hei\toutline",
    };
    EXPECT_EQ(typefaceListing(wellStocked), expected);
}

}  // namespace
}  // namespace kitvu
