// `kitvu render` of a text long enough to be drawn on several threads, as whole processes: the
// art of its lines in the text's order with what is missing said once, the same in a typeface at
// another size (one renderer and the typeface's own threads), a full disk said once, and an SVG
// sized at the end, written over in a file and kept aside for a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "render/color.h"
#include "support/built_fonts.h"
#include "support/fake_host.h"
#include "support/run_process.h"
#include "support/test_fonts.h"

namespace kitvu::test {
namespace {

const std::string builtFont = KITVU_BUILD_DIR "/kitvu.fnt";

const std::vector<std::string>& lines() {
    static const std::vector<std::string> all = {
        "春眠不觉晓", "处处闻啼鸟", "夜来风雨声", "花落知多少", "Hello, world",
        "",           "床前明月光", "疑是地上霜", "举头望明月", "低头思故乡",
    };
    return all;
}

// Far more than the program draws on one thread.
std::string longText() {
    std::string text;
    for (int i = 0; i < 6000; ++i) {
        text += lines()[static_cast<std::size_t>(i) % lines().size()] + "\n";
    }
    return text;
}

TEST(RenderThreads, ALongTextInATypefaceIsTheArtOfItsLinesInOrder) {
    ::setenv("FONTCONFIG_FILE", fontconfigWith("threads", {ukaiFile, dejaVuFile}).c_str(), 1);
    const std::vector<std::string> options{"render",    "--font=" + builtFont, "--width=0",
                                           "--size=24", "--typeface=kai",      "--ink=#"};
    std::map<std::string, std::string> artOf;
    for (const std::string& line : lines()) {
        const ProcessResult one = runKitvu(options, line + "\n");
        ASSERT_EQ(one.exitCode, 0) << one.err;
        artOf[line] = one.out;
    }
    std::string expected;
    for (int i = 0; i < 6000; ++i) {
        expected += artOf[lines()[static_cast<std::size_t>(i) % lines().size()]];
    }
    const ProcessResult whole = runKitvu(options, longText());
    ::unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.err, "");
    EXPECT_EQ(whole.out.size(), expected.size());
    EXPECT_TRUE(whole.out == expected);
}

TEST(RenderThreads, ALongTextIsTheArtOfItsLinesInOrderAndWhatIsMissingIsSaidOnce) {
    const std::vector<std::string> options{"render", "--font=" + builtFont, "--width=0"};
    const std::string missing = "\U0010FFFD";
    std::map<std::string, ProcessResult> lineRuns;
    for (const std::string& line : lines()) {
        lineRuns[line] = runKitvu(options, line + missing + "\n");
    }
    std::string text;
    std::string expected;
    for (int i = 0; i < 6000; ++i) {
        const std::string& line = lines()[static_cast<std::size_t>(i) % lines().size()];
        text += line + missing + "\n";
        expected += lineRuns[line].out;
    }
    const ProcessResult whole = runKitvu(options, text);
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.err, lineRuns[lines().front()].err);
    EXPECT_EQ(whole.out.size(), expected.size());
    EXPECT_TRUE(whole.out == expected);
}

TEST(RenderThreads, ALongSvgIsThePictureOneRendererDrawsInAFileAndThroughAPipe) {
    RenderOptions options;
    options.format = RenderFormat::svg;
    options.width = 0;
    options.effects.color.gradient = {*parseColor("red"), *parseColor("blue")};
    options.effects.color.direction = GradientDirection::vertical;
    const std::string text = longText();
    const std::string expected = renderWithBuiltFonts(text, options);
    ASSERT_NE(expected.find("id=\"k5999\""), std::string::npos);
    const ProcessResult file = runKitvu({"render", "--font=" + builtFont, "--format=svg",
                                         "--gradient=red,blue", "--gradient-direction=vertical"},
                                        text);
    EXPECT_EQ(file.exitCode, 0);
    EXPECT_EQ(file.err, "");
    EXPECT_EQ(file.out.size(), expected.size());
    EXPECT_TRUE(file.out == expected);
    // Kept aside until the size is known, then copied: into a pipe, and after what a file
    // opened for appending holds.
    const std::string appended = ::testing::TempDir() + "kitvu-threads-appended.svg";
    const std::vector<std::pair<std::string, std::string>> copies = {
        {"| cat", expected},
        {">> \"$2\" && cat \"$2\"", "before\n" + expected},
    };
    for (const auto& [redirect, want] : copies) {
        SCOPED_TRACE(redirect);
        writeFile(appended, "before\n");
        const ProcessResult copied =
            runProcess({"/bin/sh", "-c",
                        "\"$0\" render --font=\"$1\" --format=svg --gradient=red,blue "
                        "--gradient-direction=vertical " +
                            redirect,
                        KITVU_PROGRAM, builtFont, appended},
                       text);
        EXPECT_EQ(copied.exitCode, 0);
        EXPECT_EQ(copied.err, "");
        EXPECT_EQ(copied.out.size(), want.size());
        EXPECT_TRUE(copied.out == want);
    }
    std::remove(appended.c_str());
}

TEST(RenderThreads, AFullDiskIsSaidOnce) {
    const ProcessResult full =
        runProcess({"/bin/sh", "-c", "\"$0\" render --font=\"$1\" --width=0 > /dev/full",
                    KITVU_PROGRAM, builtFont},
                   longText());
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "kitvu: standard output: No space left on device\n");
}

}  // namespace
}  // namespace kitvu::test
