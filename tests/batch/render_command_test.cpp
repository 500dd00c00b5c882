// `kitvu render` and `kitvu font` as whole processes: the art of arguments and of standard input,
// the font exported for figlet, toilet and X11 and printed by them as kitvu prints it, and the
// errors of a Unix tool (a bad font, a full disk, a reader that went away, a bad option).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

const std::string builtFont = KITVU_BUILD_DIR "/kitvu.fnt";

std::string scratchFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kitvu-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Each line without its trailing blanks, as the peers pad their lines otherwise than kitvu.
std::string withoutTrailingBlanks(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
        start = end + 1;
    }
    return out;
}

std::string exportedFont(const std::string& format) {
    const std::string path = scratchFolder() + "/kitvu." + format;
    if (!std::filesystem::exists(path)) {
        const ProcessResult exported =
            runKitvu({"font", "--export=" + format, "--font=" + builtFont});
        EXPECT_EQ(exported.exitCode, 0) << exported.err;
        writeFile(path, exported.out);
    }
    return path;
}

TEST(RenderCommand, ArgumentsJoinedBySpacesAndStandardInputGiveTheSameArt) {
    const ProcessResult fromArguments =
        runKitvu({"render", "--font=" + builtFont, "--width=0", "你好", "world"});
    const ProcessResult fromInput =
        runKitvu({"render", "--font", builtFont, "--width", "0"}, "你好 world\n");
    EXPECT_EQ(fromArguments.exitCode, 0);
    EXPECT_EQ(fromInput.exitCode, 0);
    EXPECT_EQ(fromArguments.out, fromInput.out);
    // 你好 16 pixels each, the space and the Latin letters 8.
    EXPECT_EQ(fromArguments.out.size(), 16u * ((2 * 16 + 8 + 5 * 8) + 1));
    EXPECT_EQ(fromArguments.err, "");
}

TEST(RenderCommand, AnyTextAUserTypesPrintsWithNoBoxAndNoWord) {
    const ProcessResult names =
        runKitvu({"render", "--font=" + builtFont, "--strict", "--width=0", "王鑫", "張嘉琪",
                  "こんにちは", "안녕하세요", "Hello, world"});
    EXPECT_EQ(names.exitCode, 0);
    EXPECT_EQ(names.err, "");
    EXPECT_EQ(names.out.size(),
              16u * (2 * 16 + 8 + 3 * 16 + 8 + 5 * 16 + 8 + 5 * 16 + 8 + 12 * 8 + 1));
}

// The faces convert whole phrases (OpenCC): each input prints as its converted text typed.
TEST(RenderCommand, FacesConvertWholePhrasesAsTaiwanAndHongKongWriteThem) {
    struct Case {
        const char* face;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"traditional", "为什么吃饭", "為什麼吃飯"},
        {"traditional", "头发 发现", "頭髮 發現"},  // one 发, two traditional forms
        {"traditional", "里面的床", "裡面的床"},
        {"hongkong", "为什么里面", "為什麼裏面"},
        {"hongkong", "群", "羣"},
        {"simplified", "頭髮 發現", "头发 发现"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.typed);
        const ProcessResult converted =
            runKitvu({"render", "--font=" + builtFont, std::string("--face=") + c.face},
                     std::string(c.typed) + "\n");
        EXPECT_EQ(converted.exitCode, 0);
        EXPECT_EQ(converted.err, "");
        EXPECT_EQ(converted.out, runKitvu({"render", "--font=" + builtFont, c.shown}).out);
    }
}

// The phrase faces map the tables that the build made (kitvu.faces): OpenCC's dictionaries are
// not read when a run draws, so copies cut short where OpenCC would look first (the current
// folder) change nothing. A damaged table beside the font is named, and nothing is drawn.
TEST(RenderCommand, PhraseFacesReadNoOpenccDictionaryAndADamagedTableIsNamed) {
    const std::string folder = scratchFolder() + "/damaged-faces";
    std::filesystem::create_directories(folder);
    for (const char* name : {"STPhrases.ocd2", "STCharacters.ocd2", "TWVariants.ocd2",
                             "HKVariants.ocd2", "TSPhrases.ocd2", "TSCharacters.ocd2"}) {
        const std::string whole = readFile(std::string(KITVU_OPENCC_DATA_DIR) + "/" + name);
        writeFile(folder + "/" + name, whole.substr(0, 100));
    }
    writeFile(folder + "/kitvu.fnt", readFile(builtFont));
    writeFile(folder + "/kitvu.faces", readFile(KITVU_FACE_TABLE).substr(0, 1000));
    for (const char* face : {"traditional", "hongkong", "simplified"}) {
        SCOPED_TRACE(face);
        const std::vector<std::string> render = {KITVU_PROGRAM, "render",
                                                 std::string("--face=") + face, "为什么頭髮"};
        std::vector<std::string> inDamagedFolder = {"/usr/bin/env", "-C", folder};
        inDamagedFolder.insert(inDamagedFolder.end(), render.begin(), render.end());
        inDamagedFolder.push_back("--font=" + builtFont);
        std::vector<std::string> elsewhere = render;
        elsewhere.push_back("--font=" + builtFont);
        const ProcessResult amid = runProcess(inDamagedFolder);
        EXPECT_EQ(amid.exitCode, 0);
        EXPECT_EQ(amid.err, "");
        EXPECT_EQ(amid.out, runProcess(elsewhere).out);

        std::vector<std::string> besideDamagedTable = render;
        besideDamagedTable.push_back("--font=" + folder + "/kitvu.fnt");
        const ProcessResult damaged = runProcess(besideDamagedTable);
        EXPECT_EQ(damaged.exitCode, 1);
        EXPECT_EQ(damaged.out, "");
        EXPECT_TRUE(damaged.err.starts_with("kitvu: " + folder +
                                            "/kitvu.faces: not a face table of kitvu (1000 bytes "
                                            "where its header says "))
            << damaged.err;
    }
}

TEST(RenderCommand, WhatTheFontLacksIsNamedOnStandardErrorAndStrictFails) {
    // U+E000, private use, is in no source.
    const ProcessResult lenient =
        runKitvu({"render", "--font=" + builtFont}, "\uE000\xFF\n\uE000\n");
    EXPECT_EQ(lenient.exitCode, 0);
    EXPECT_EQ(lenient.err,
              "kitvu: U+E000 \uE000 is not in the font, shown as □\n"
              "kitvu: invalid UTF-8 (byte 0xFF), shown as □\n");
    EXPECT_FALSE(lenient.out.empty());
    const ProcessResult strict = runKitvu({"render", "--strict", "--font=" + builtFont, "a\uE000"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_FALSE(strict.out.empty());
    EXPECT_EQ(runKitvu({"render", "--strict", "--font=" + builtFont, "汉"}).exitCode, 0);
}

TEST(RenderCommand, AFontThatCannotServeIsSaidWithItsNameAndNothingIsPrinted) {
    const std::string folder = scratchFolder();
    writeFile(folder + "/short.fnt", std::string(1000, '\0'));
    // One byte more than a font may hold: the size alone makes it no font.
    writeFile(folder + "/long.fnt", std::string(282752 + 65536 + 1, '\0'));
    struct Case {
        std::string font;
        std::string message;
    };
    const Case cases[] = {
        {folder + "/short.fnt",
         "kitvu: " + folder +
             "/short.fnt: not a kitvu font: 1000 bytes, too short for two faces of 141376 "
             "bytes\n"},
        {folder + "/long.fnt",
         "kitvu: " + folder +
             "/long.fnt: not a kitvu font: 348289 bytes, far more than a font holds\n"},
        {folder + "/none.fnt", "kitvu: " + folder + "/none.fnt: No such file or directory\n"},
        {folder, "kitvu: " + folder + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"render", "--font=" + c.font, "汉"},
              std::vector<std::string>{"font", "--export=flf", "--font=" + c.font}}) {
            const ProcessResult result = runKitvu(command);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, c.message);
        }
    }
}

TEST(RenderCommand, AFullDiskIsAnErrorAndAReaderThatWentAwayAQuietEnd) {
    const ProcessResult full =
        runProcess({"/bin/sh", "-c", "\"$0\" render --font=\"$1\" 汉字 > /dev/full", KITVU_PROGRAM,
                    builtFont});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "kitvu: standard output: No space left on device\n");

    // Far more art than a pipe holds, so that the writes go on after head has gone.
    std::string text;
    for (int line = 0; line < 2000; ++line) {
        text += "汉字汉字汉字汉字汉字\n";
    }
    const ProcessResult closed =
        runProcess({"/bin/bash", "-c",
                    "set -o pipefail; \"$0\" render --font=\"$1\" | head -c 100 > /dev/null",
                    KITVU_PROGRAM, builtFont},
                   text);
    EXPECT_EQ(closed.exitCode, 0);
    EXPECT_EQ(closed.err, "");
}

TEST(RenderCommand, EveryOutputThatCannotBeWrittenIsReportedWithTheSystemsReason) {
    const std::vector<std::string> commands = {
        "--help",      "--version",         "render --help",
        "font --help", "font --export=bdf", "font --export=flf",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const ProcessResult full =
            runProcess({"/bin/sh", "-c", "\"$0\" $1 --font=\"$2\" > /dev/full", KITVU_PROGRAM,
                        command, builtFont});
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.err, "kitvu: standard output: No space left on device\n");
    }
}

// A FIFO would hold the open until a writer comes: every front end says at once what it is.
TEST(RenderCommand, AFontThatIsAFifoIsRefusedAtOnceWithTheSameMessageEverywhere) {
    TemporaryFolder folder;
    ASSERT_EQ(::mkfifo("fifo.fnt", 0644), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"--display=none", "--keys=a<Esc>", "--font=fifo.fnt"},
        {"render", "--font=fifo.fnt", "abc"},
        {"font", "--export=bdf", "--font=fifo.fnt"},
        {"render", "--font-file=fifo.fnt", "abc"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        const ProcessResult run = runProcess(
            {"/usr/bin/timeout", "10", KITVU_PROGRAM, command[0], command[1], command[2]});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "kitvu: fifo.fnt: a FIFO, not a font file\n");
        EXPECT_EQ(run.out, "");
    }
    // Where $KITVU_FONT names one, the font is looked for further, and that is said.
    const ProcessResult named = runProcess({"/usr/bin/timeout", "10", "/usr/bin/env",
                                            "KITVU_FONT=fifo.fnt", KITVU_PROGRAM, "render", "abc"});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.err, "kitvu: fifo.fnt ($KITVU_FONT): a FIFO, not a font file; passed over\n");
    EXPECT_NE(named.out, "");
}

// The font is mapped, not read: another program that cuts it short while the run draws from it
// makes the next glyph's page unreadable, and the run ends saying so instead of with SIGBUS.
TEST(RenderCommand, AFontCutShortWhileItIsReadEndsTheRunSayingSo) {
    TemporaryFolder folder;
    std::filesystem::copy_file(builtFont, "cut.fnt");
    ASSERT_EQ(::mkfifo("text", 0644), 0);
    // The text comes through a FIFO, so that the font is cut once the run has mapped it and
    // before it draws the rest.
    const std::string script =
        "\"$0\" render --font=cut.fnt < text > art & exec 3> text; printf '你' >&3\n"
        "for i in $(seq 1000); do grep -q cut.fnt /proc/$!/maps && break; sleep 0.01; done\n"
        "truncate -s 100 cut.fnt; printf '好中国\\n' >&3; exec 3>&-; wait $!";
    const ProcessResult run =
        runProcess({"/usr/bin/timeout", "60", "/bin/sh", "-c", script, KITVU_PROGRAM});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kitvu: cut.fnt: the font changed while being read\n");
}

// The art of a line is written as its rows are made: a million characters on one line (256 MB
// of art) run in a small address space; ten million glyphs' records do not fit in it, and that is
// said as every allocation failure is. AddressSanitizer needs terabytes of address space of its
// own, so there the bound cannot be set.
TEST(RenderCommand, ALineOfAnyLengthIsWrittenInBoundedMemoryAndNoMemoryIsSaid) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no address-space bound under AddressSanitizer";
#else
    TemporaryFolder folder;
    const std::string glyphs = "汉字中文天地人和";
    auto writeText = [&](const std::string& name, std::size_t characters) {
        std::ofstream text(name, std::ios::binary);
        for (std::size_t i = 0; i < characters / 8; ++i) {
            text << glyphs;
        }
    };
    writeText("million.txt", 1000000);
    writeText("ten-million.txt", 10000000);
    const std::string bounded = "ulimit -v 100000; \"$0\" render --width=0 --font=\"$1\" < $2";
    const ProcessResult million = runProcess(
        {"/bin/sh", "-c", bounded + " | wc -c", KITVU_PROGRAM, builtFont, "million.txt"});
    EXPECT_EQ(million.exitCode, 0);
    EXPECT_EQ(million.out, std::to_string(16 * (16 * 1000000 + 1)) + "\n");
    EXPECT_EQ(million.err, "");

    const ProcessResult svg = runProcess({"/bin/sh", "-c", bounded + " --format=svg > /dev/null",
                                          KITVU_PROGRAM, builtFont, "million.txt"});
    EXPECT_EQ(svg.exitCode, 0);
    EXPECT_EQ(svg.err, "");

    const ProcessResult tooMany = runProcess(
        {"/bin/sh", "-c", bounded + " > /dev/null", KITVU_PROGRAM, builtFont, "ten-million.txt"});
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_EQ(tooMany.err, "kitvu: out of memory\n");
#endif
}

TEST(RenderCommand, AnOptionErrorIsAUsageErrorWithStatusTwo) {
    const std::vector<std::vector<std::string>> commands = {
        {"render", "--style=fancy", "汉"},
        {"render", "--width=-3", "汉"},
        {"render", "--width=ten", "汉"},
        {"render", "--frobnicate", "汉"},
        {"render", "--align"},
        {"font"},
        {"font", "--export=ttf"},
        {"font", "--export=flf", "extra"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(testing::Message() << command.back() << " of " << command.size());
        const ProcessResult result = runKitvu(command);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Try 'kitvu " + command[0] + " --help'"), std::string::npos)
            << result.err;
    }
    const ProcessResult help = runKitvu({"render", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: kitvu render", 0), 0u);
}

// The exported font, printed by the real figlet and toilet, gives what kitvu render prints
// with '#' for ink, trailing blanks aside; figlet wraps one column before its width.
TEST(RenderCommand, FigletAndToiletPrintTheExportedFontAsKitvuDoes) {
    const std::string flf = exportedFont("flf");
    const std::string folder = std::filesystem::path(flf).parent_path().string();
    struct Case {
        std::string text;
        std::string face;
        bool toiletToo;     // toilet prints nothing for a character the font lacks
        std::string chars;  // --chars of the export; empty: the default (the font's)
    };
    const Case cases[] = {
        {"你好世界", "as-typed", true, ""},
        {"Hi ~$", "as-typed", true, ""},  // fits: figlet and toilet break lines at spaces
        {"漢字 汉字", "as-typed", true, ""},
        {"汉字", "traditional", true, ""},
        {"漢字", "simplified", true, ""},
        {"一二三四五六七八九十", "as-typed", true, ""},  // wraps at 80 columns
        {"ü\uE000", "as-typed", false, ""},
        {"안녕 €👍", "as-typed", true, "안녕€👍"},
        {"直", "japanese", true, "直"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.face);
        std::string font = flf;
        if (c.face != "as-typed" || !c.chars.empty()) {
            font = folder + "/" + (c.chars.empty() ? c.face : "chars-" + c.face) + ".flf";
            std::vector<std::string> command = {"font", "--export=flf", "--face=" + c.face,
                                                "--font=" + builtFont};
            if (!c.chars.empty()) {
                command.push_back("--chars=" + c.chars);
            }
            const ProcessResult exported = runKitvu(command);
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            writeFile(font, exported.out);
        }
        const ProcessResult kitvu = runKitvu(
            {"render", "--font=" + builtFont, "--face=" + c.face, "--ink=#", "--width=80", c.text});
        ASSERT_EQ(kitvu.exitCode, 0);
        const ProcessResult figlet =
            runProcess({"/usr/bin/figlet", "-C", "utf8", "-w", "81", "-f", font, c.text});
        ASSERT_EQ(figlet.exitCode, 0) << figlet.err;
        EXPECT_EQ(withoutTrailingBlanks(figlet.out), withoutTrailingBlanks(kitvu.out));
        if (c.toiletToo) {
            const std::string name = std::filesystem::path(font).stem().string();
            const ProcessResult toilet =
                runProcess({"/usr/bin/toilet", "-w", "80", "-d", folder, "-f", name, c.text});
            ASSERT_EQ(toilet.exitCode, 0) << toilet.err;
            EXPECT_EQ(withoutTrailingBlanks(toilet.out), withoutTrailingBlanks(kitvu.out));
        }
    }
}

TEST(RenderCommand, TheExportedBdfFontLoadsInBdftopcf) {
    const std::string bdf = exportedFont("bdf");
    const std::string pcf = scratchFolder() + "/kitvu.pcf";
    const ProcessResult converted = runProcess({"/usr/bin/bdftopcf", "-o", pcf, bdf});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    EXPECT_GT(std::filesystem::file_size(pcf), 100000u);
    std::ifstream in(bdf);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "STARTFONT 2.1");
}

// --chars=all: every glyph kitvu render draws, Unifont's planes 0 to 2 with the font's.
TEST(RenderCommand, TheWholeCoverageExportsAsOneBdfFont) {
    const std::string folder = scratchFolder();
    const ProcessResult all =
        runKitvu({"font", "--export=bdf", "--chars=all", "--font=" + builtFont});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    writeFile(folder + "/all.bdf", all.out);
    const ProcessResult converted =
        runProcess({"/usr/bin/bdftopcf", "-o", folder + "/all.pcf", folder + "/all.bdf"});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    std::size_t characters = 0;
    for (std::size_t at = all.out.find("\nSTARTCHAR "); at != std::string::npos;
         at = all.out.find("\nSTARTCHAR ", at + 1)) {
        ++characters;
    }
    EXPECT_GT(characters, 65000u);
    EXPECT_NE(all.out.find("\nENCODING 128077\n"), std::string::npos);  // 👍, plane 1
    // A text's characters only, the font's first.
    const ProcessResult some =
        runKitvu({"font", "--export=bdf", "--chars=Hi 中👍", "--font=" + builtFont});
    EXPECT_NE(some.out.find("\nCHARS 5\n"), std::string::npos) << some.out.substr(0, 400);
}

}  // namespace
}  // namespace kitvu::test
