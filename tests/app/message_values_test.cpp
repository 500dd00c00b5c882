// What the user gave (option values, file names, typeface names, stray arguments), echoed in
// the messages of kitvu, kitvu render and kitvu font as whole processes: never a control byte
// on standard error, and a long value cut.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

const std::string builtFont = KITVU_BUILD_DIR "/kitvu.fnt";
const std::string titleEscape = "\x1B]0;x\a\x1B[31mX";  // sets the window title, turns red
const std::string titleShown = "\\e]0;x\\x07\\e[31mX";

bool anyControlByte(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            return true;
        }
    }
    return text.find("\xC2\x9B") != std::string::npos;  // CSI, the C1 control
}

TEST(MessageValues, NoMessageEchoesAControlByteOfWhatTheUserGave) {
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const Case cases[] = {
        {{"render", "--typeface=" + titleEscape, "你"},
         "no typeface named \"" + titleShown + "\" is installed"},
        {{"render", "--font-file=" + titleEscape, "你"}, titleShown + ": "},
        {{"render", "--font=" + titleEscape, "你"}, titleShown + ": "},
        {{"render", "--size=1\x1B[2J"}, "invalid --size '1\\e[2J'"},
        {{"render",
          "--\xC2\x9B"
          "31m"},
         "unrecognized option '--U+009B31m'"},
        {{"font", "--\x1B[2J"}, "kitvu font: unrecognized option '--\\e[2J'"},
        {{"font", "--face=" + titleEscape}, "invalid --face '" + titleShown + "'"},
        {{"font", "--export=bdf", "--font=" + builtFont, "x\a"}, "unexpected argument 'x\\x07'"},
        {{"--display=" + titleEscape}, "invalid display '" + titleShown + "'"},
        {{"--keys=<\x1B>"}, "unknown key <\\e>"},
        {{"--font=" + titleEscape, "--display=none"}, titleShown + ": "},
        {{"x\x9B"}, "unexpected argument 'x\\x9B'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const ProcessResult result = runKitvu(c.arguments);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_FALSE(anyControlByte(result.err)) << result.err;
    }
    // A display that cannot be opened is named as the environment gives it.
    const ProcessResult window =
        runProcess({"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:99" + titleEscape,
                    KITVU_PROGRAM, "--display=window"});
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_NE(window.err.find("DISPLAY=:99" + titleShown), std::string::npos) << window.err;
    EXPECT_FALSE(anyControlByte(window.err)) << window.err;
    // A character of the text that the font lacks is named by its number alone where it would
    // show as nothing or turn the line about.
    const ProcessResult missing =
        runKitvu({"render", "--font=" + builtFont}, "\xEF\xBF\xBE\xF3\xA0\x80\x81\n");
    EXPECT_NE(missing.err.find("kitvu: U+FFFE is not in the font"), std::string::npos)
        << missing.err;
}

// The font that KITVU_FONT names is passed over when it is no font, and the name said as typed
// but for its controls (from a folder without a kitvu.fnt, which would be found first).
TEST(MessageValues, AFontPassedOverIsNamedWithoutItsControls) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kitvu-shown-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / ("f" + titleEscape)).string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ProcessResult result = runProcess({"/usr/bin/env", "-C", folder.string(),
                                             "KITVU_FONT=" + fifo, KITVU_PROGRAM, "render", "你"});
    EXPECT_NE(result.err.find((folder / "f").string() + titleShown + " ($KITVU_FONT): a FIFO"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(anyControlByte(result.err)) << result.err;
    std::filesystem::remove_all(folder);
}

// The phrase faces' tables beside a font in a folder of any name are named with it.
TEST(MessageValues, AFaceTableBesideTheFontIsNamedWithoutItsControls) {
    TemporaryFolder folder;
    const std::filesystem::path beside = titleEscape;
    std::filesystem::create_directory(beside);
    std::filesystem::copy_file(builtFont, beside / "kitvu.fnt");
    std::ofstream(beside / "kitvu.faces") << "not a table";
    const ProcessResult run = runKitvu(
        {"render", "--font=" + (beside / "kitvu.fnt").string(), "--face=simplified", "头发"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("kitvu: " + titleShown + "/kitvu.faces: ", 0), 0u) << run.err;
    EXPECT_FALSE(anyControlByte(run.err)) << run.err;
}

// The note of a font cut short while it is mapped is made before the fault, and names it the
// same way.
TEST(MessageValues, AFontCutShortWhileItIsReadIsNamedWithoutItsControls) {
    TemporaryFolder folder;
    const std::string font = "cut" + titleEscape + ".fnt";
    std::filesystem::copy_file(builtFont, font);
    ASSERT_EQ(::mkfifo("text", 0644), 0);
    const std::string script =
        "\"$0\" render --font=\"$1\" < text > art & exec 3> text; printf '你' >&3\n"
        "for i in $(seq 1000); do grep -qF \"$1\" /proc/$!/maps && break; sleep 0.01; done\n"
        "truncate -s 100 \"$1\"; printf '好中国\\n' >&3; exec 3>&-; wait $!";
    const ProcessResult run =
        runProcess({"/usr/bin/timeout", "60", "/bin/sh", "-c", script, KITVU_PROGRAM, font});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kitvu: cut" + titleShown + ".fnt: the font changed while being read\n");
}

TEST(MessageValues, AHundredKilobyteNameIsCutAtTwoHundredCharacters) {
    const std::string name(100000, 'n');
    for (const char* option : {"--font-file=", "--font=", "--typeface="}) {
        SCOPED_TRACE(option);
        const ProcessResult result = runKitvu({"render", std::string(option) + name, "你"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(std::string(200, 'n') + "\xE2\x80\xA6"), std::string::npos)
            << result.err.substr(0, 300);
        EXPECT_LT(result.err.size(), 1000u);
    }
}

}  // namespace
}  // namespace kitvu::test
