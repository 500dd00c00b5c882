// The program as a user runs it: a process in a folder, keys from a script or from redirected
// standard input, the report on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/fake_host.h"
#include "support/png_read.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

// A build without the window says so when the window is chosen, whatever else is there.
constexpr const char* windowNotBuilt =
    "kitvu: this kitvu is built without the window; try --display=none\n";

// copy_file throws when the target exists, so the current folder must not hold a kitvu.fnt yet.
// The tests call this in a new temporary folder.
void copyRealFont() {
    std::filesystem::copy_file(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", "kitvu.fnt");
}

// A copy of the program in a folder of its own, with no font beside it and none installed
// under its prefix: a program that finds no font anywhere.
std::string lonelyProgram() {
    std::filesystem::create_directories("lonely/bin");
    std::filesystem::copy_file(KITVU_PROGRAM, "lonely/bin/kitvu");
    // Absolute, so that the path holds whatever folder the program is started from.
    return std::filesystem::absolute("lonely/bin/kitvu").string();
}

// Takes KITVU_FONT out of the environment, since a font named there on the machine that runs the
// tests could change the outcome of the search.
ProcessResult runWithoutFontVariable(std::vector<std::string> command) {
    command.insert(command.begin(), {"/usr/bin/env", "-u", "KITVU_FONT"});
    return runProcess(command);
}

// The sixteen lines of a pick of "a" in the first strip, as the build folder's program writes
// them with the font it is built with.
const std::string& artOfA() {
    // Runs the program once per test process, and later calls return the same text. The checks are
    // EXPECT_ because ASSERT_ cannot be used in a function that returns a value. The art is read
    // before the temporary folder goes.
    static const std::string art = [] {
        TemporaryFolder folder;
        copyRealFont();
        EXPECT_EQ(runKitvu({"--display=none", "--keys=a<Esc>"}).exitCode, 0);
        return readFile("TEMP.TXT");
    }();
    return art;
}

TEST(ProgramBinary, FromAnEmptyFolderTheFontBesideTheProgramIsReadAndNothingIsLeftBehind) {
    const std::string expected = artOfA();
    // The reference must have some ink in it, or a program that drew only blanks would pass the
    // comparison below.
    ASSERT_NE(expected.find('+'), std::string::npos);
    TemporaryFolder folder;
    const ProcessResult run =
        runWithoutFontVariable({KITVU_PROGRAM, "--display=none", "--keys=a<Esc>"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The font beside the program is read where it lies and not copied here.
    EXPECT_FALSE(fileExists("kitvu.fnt"));
    EXPECT_EQ(readFile("TEMP.TXT"), expected);
}

TEST(ProgramBinary, WithNoFontAnywhereAnEmptyOneIsMadeHereAndTheSearchIsExplained) {
    TemporaryFolder folder;
    const std::string program = lonelyProgram();
    const ProcessResult run =
        runWithoutFontVariable({program, "--display=none", "--keys=<Esc>", "--screenshot=s.png"});
    // Finding no font is not a failure: the program goes on with the empty file it has made and
    // explains itself on standard error.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(fileExists("kitvu.fnt"));
    EXPECT_EQ(std::filesystem::file_size("kitvu.fnt"), 0u);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the words.
    EXPECT_EQ(run.err.rfind("kitvu: no font file was found, so an empty kitvu.fnt was made", 0), 0u)
        << run.err;
    // The explanation names the places that were searched, among them the one beside the program.
    EXPECT_NE(run.err.find(std::filesystem::absolute("lonely/bin/kitvu.fnt").string()),
              std::string::npos)
        << run.err;
    const auto shot = readBitmapPng("s.png");
    ASSERT_TRUE(shot.has_value());
    // The screen is drawn in its full size even though the font has no glyphs.
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
}

TEST(ProgramBinary, AFontInTheCurrentFolderWinsAndTheFontOptionWinsOverIt) {
    const std::string realArt = artOfA();
    TemporaryFolder folder;
    // A font of the right size whose glyphs are all blank.
    writeFile(
        "kitvu.fnt",
        std::string(std::filesystem::file_size(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt"), '\0'));
    // Kept to show later that a run given another font leaves the one in the current folder alone.
    const std::string blankFont = readFile("kitvu.fnt");

    ASSERT_EQ(runKitvu({"--display=none", "--keys=a<Esc>"}).exitCode, 0);
    const std::string blankArt = readFile("TEMP.TXT");
    EXPECT_EQ(blankArt.find('+'), std::string::npos);
    // A blank glyph takes as many characters as an inked one, so the two arts differ in content
    // and not in size.
    EXPECT_EQ(blankArt.size(), realArt.size());

    // Both ways of giving a value.
    for (const std::vector<std::string>& font :
         {std::vector<std::string>{"--font=" + std::string(KITVU_BUILD_DIR) + "/kitvu.fnt"},
          std::vector<std::string>{"--font", std::string(KITVU_BUILD_DIR) + "/kitvu.fnt"}}) {
        std::vector<std::string> arguments = font;
        arguments.insert(arguments.end(), {"--display", "none", "--keys", "a<Esc>"});
        // The runs overwrite the same TEMP.TXT. It held the blank art before the first of them, so
        // the real art can only come from the font in the option.
        ASSERT_EQ(runKitvu(arguments).exitCode, 0);
        EXPECT_EQ(readFile("TEMP.TXT"), realArt);
        EXPECT_EQ(readFile("kitvu.fnt"), blankFont);
    }
}

TEST(ProgramBinary, AFontOptionThatNamesNoReadableFileEndsBeforeAnythingIsDrawn) {
    TemporaryFolder folder;
    std::filesystem::create_directory("folder.fnt");
    for (const auto& [font, reason] : {std::pair{"missing.fnt", "No such file or directory"},
                                       std::pair{"folder.fnt", "Is a directory"}}) {
        SCOPED_TRACE(font);
        const ProcessResult run =
            runKitvu({std::string("--font=") + font, "--display=none", "--keys=a<Esc>"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("kitvu: ") + font + ": " + reason + "\n");
        // A font that was asked for by name is never made when it is missing, nor does the program
        // fall back on the empty kitvu.fnt that it makes when a search finds nothing.
        EXPECT_FALSE(fileExists("missing.fnt"));
        EXPECT_FALSE(fileExists("kitvu.fnt"));
    }
}

TEST(ProgramBinary, AScreenshotThatCannotBeWrittenIsAFailure) {
    TemporaryFolder folder;
    const ProcessResult run =
        runKitvu({"--display=none", "--keys=<Esc>", "--screenshot=no/such/folder/s.png"});
    // The program ran to its end, so this is exit code 1, not the 2 of a command line that is
    // refused at the start.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the screenshot"), std::string::npos);
}

TEST(ProgramBinary, RunsInAFolderDeeperThanANameMayBeLong) {
    TemporaryFolder folder;
    std::string deep;
    // Each turn adds 51 characters, so the loop stops after six, at 306. That is more than the 255
    // bytes Linux allows a single name, while each folder's own name stays at 50.
    while (deep.size() < 300) {
        deep += std::string(50, 'd') + "/";
    }
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);
    copyRealFont();

    const ProcessResult run = runKitvu({"--display=none", "--keys=a<Esc>"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // If no test has asked for the art before, this call makes it now, in a temporary folder of
    // its own.
    EXPECT_EQ(readFile("TEMP.TXT"), artOfA());
}

TEST(ProgramBinary, AScreenshotOverTheFontOrTheTextArtIsAUsageError) {
    struct Case {
        const char* what;
        const char* screenshot;
        const char* names;
    };
    // The first three reach the font by its name, by a roundabout path and through a link, so
    // comparing the names as text would not find them all. The last two differ in whether a
    // leading "./" is given.
    const Case cases[] = {
        {"the font", "kitvu.fnt", "the font file"},
        {"the font by another path", "./sub/../kitvu.fnt", "the font file"},
        {"the font through a link", "link.png", "the font file"},
        {"the output file", "TEMP.TXT", "the output file"},
        {"the output file not made yet", "./TEMP.TXT", "the output file"},
    };
    for (const bool withOldArt : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withOldArt ? ", old art there" : ""));
            // A new folder for each case, so that a file spoilt by one cannot affect the next.
            TemporaryFolder folder;
            copyRealFont();
            // The path "./sub/../kitvu.fnt" resolves only if this folder exists.
            std::filesystem::create_directory("sub");
            std::filesystem::create_symlink("kitvu.fnt", "link.png");
            if (withOldArt) {
                writeFile("TEMP.TXT", "old art");
            }
            const std::string font = readFile("kitvu.fnt");

            const ProcessResult run = runKitvu(
                {"--display=none", "--keys=a<Esc>", std::string("--screenshot=") + c.screenshot});

            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err, std::string("kitvu: --screenshot=") + c.screenshot + " names " +
                                   c.names + "\nTry 'kitvu --help' for more information.\n");
            EXPECT_EQ(readFile("kitvu.fnt"), font);
            // The keys would have written the art. Old art must still be there, and where there
            // was none, none may have been made.
            EXPECT_EQ(fileExists("TEMP.TXT"), withOldArt);
            if (withOldArt) {
                EXPECT_EQ(readFile("TEMP.TXT"), "old art");
            }
        }
    }
}

TEST(ProgramBinary, AScreenshotOverAnOutputNameTypedInTheProgramKeepsTheArt) {
    TemporaryFolder folder;
    copyRealFont();
    const ProcessResult run =
        runKitvu({"--display=none", "--keys=a<Space><Space><Space>ART.PNG<Enter><Esc>",
                  "--screenshot=ART.PNG"});
    // The name is typed while the program runs, so the clash cannot be found from the command
    // line. It ends as a failure with code 1 and not as a usage error with code 2, and the art
    // wins over the picture.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kitvu: cannot write the screenshot ART.PNG: it is the output file\n");
    EXPECT_EQ(readFile("ART.PNG"), artOfA());
}

// As the text art: a link is written through and stays, its target replaced whole in its own
// folder, and nothing is written through a link planted at a temporary name; a link to no file
// and an old file without write bits are refused and kept.
TEST(ProgramBinary, AScreenshotIsWrittenThroughALinkAndNeverIntoAFileThatMayNotBeWritten) {
    TemporaryFolder folder;
    copyRealFont();
    std::filesystem::create_directory("far");
    writeFile("far/target", "old");
    writeFile("precious", "precious");
    std::filesystem::create_symlink("far/target", "s.png");
    // A link's target is taken from the link's own folder, so this one in "far" leads to the file
    // "precious" beside it. Writing through the link would change that file.
    std::filesystem::create_symlink("../precious", "far/.target.kitvu1");
    std::filesystem::create_symlink("missing", "dangling.png");
    writeFile("kept.png", "kept");
    // Replacing a file by a rename needs no write permission on the file itself, only on its
    // folder, so the program has to look at these bits to refuse.
    ASSERT_EQ(::chmod("kept.png", 0444), 0);

    const ProcessResult run = runKitvu({"--display=none", "--keys=<Esc>", "--screenshot=s.png"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink("s.png"));
    // The picture is read from the link's target, which shows that it went through the link.
    const std::optional<Bitmap> shot = readBitmapPng("far/target");
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(readFile("precious"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink("far/.target.kitvu1"));
    for (const char* refused : {"dangling.png", "kept.png"}) {
        SCOPED_TRACE(refused);
        const ProcessResult failed =
            runKitvu({"--display=none", "--keys=<Esc>", std::string("--screenshot=") + refused});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find("cannot write the screenshot"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.png"));
    EXPECT_FALSE(fileExists("missing"));
    EXPECT_EQ(readFile("kept.png"), "kept");
    // The exact list of names shows that no temporary file was left in this folder and that the
    // missing target of the dangling link was not made. A set is used because a folder is listed
    // in no fixed order.
    EXPECT_EQ(std::set<std::string>(
                  {"far", "kitvu.fnt", "precious", "s.png", "dangling.png", "kept.png"}),
              [] {
                  std::set<std::string> names;
                  for (const auto& entry : std::filesystem::directory_iterator(".")) {
                      names.insert(entry.path().filename().string());
                  }
                  return names;
              }());
}

// As the text art: a FIFO or a device is written where it is, never renamed over, and an old
// picture's mode is kept.
TEST(ProgramBinary, AScreenshotIntoAFifoOrADeviceKeepsItAndAnOldFileKeepsItsMode) {
    TemporaryFolder folder;
    copyRealFont();
    ASSERT_EQ(::mkfifo("fifo.png", 0644), 0);
    // With O_NONBLOCK the open returns at once though nobody writes yet. An open reader is needed,
    // since otherwise the program would wait when it opens the FIFO for writing. Nothing is read
    // until the program has ended, so the picture must fit in the pipe's buffer.
    const int reader = ::open("fifo.png", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string device = "/dev/null";
    // Only root may make a device, and root could also rename a file over /dev/null and replace it
    // for the whole machine. So root gets a null device of its own in the temporary folder (1, 3
    // on Linux), and other users take the real one.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod("null.png", S_IFCHR | 0666, ::makedev(1, 3)), 0);
        device = "null.png";
    }
    writeFile("old.png", "old");
    ASSERT_EQ(::chmod("old.png", 0600), 0);

    for (const std::string& name : {std::string("fifo.png"), device, std::string("old.png")}) {
        SCOPED_TRACE(name);
        const ProcessResult run =
            runKitvu({"--display=none", "--keys=<Esc>", "--screenshot=" + name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }

    char signature[8] = {};
    EXPECT_EQ(::read(reader, signature, sizeof signature), 8);
    // A PNG begins with eight fixed bytes, of which the second to the fourth spell its name.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    ::close(reader);
    struct stat info {};
    ASSERT_EQ(::stat("fifo.png", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::stat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    ASSERT_EQ(::stat("old.png", &info), 0);
    // The mask drops the file type and keeps the permission bits. A file made afresh under the
    // common umask of 022 would have 0644, so 0600 shows that the old mode was carried over.
    EXPECT_EQ(info.st_mode & 07777, 0600U);
    EXPECT_TRUE(readBitmapPng("old.png").has_value());
}

TEST(ProgramBinary, AChosenDisplayThatCannotStartIsSaidBeforeAnythingIsDrawn) {
    TemporaryFolder folder;
    // The test runs the program without a controlling terminal, so the terminal is out too.
    const std::pair<const char*, const char*> cases[] = {
        {"--display=window", KITVU_BUILT_WITH_WINDOW
                                 ? "kitvu: no graphical display is reachable; try --display=none\n"
                                 : windowNotBuilt},
        {"--display=terminal",
         "kitvu: no terminal is reachable (the program has no controlling terminal); try "
         "--display=none\n"},
    };
    for (const auto& [display, message] : cases) {
        SCOPED_TRACE(display);
        // SDL_VIDEODRIVER is taken out too, since it could choose a driver that needs no display
        // and the window would then start.
        const ProcessResult run =
            runProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                        "SDL_VIDEODRIVER", KITVU_PROGRAM, display});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, message);
        // The display is settled before the font search, which would have made an empty font here.
        EXPECT_FALSE(fileExists("kitvu.fnt"));
    }
}

TEST(ProgramBinary, AStaleDisplayFallsBackToTheTerminalAndAChosenWindowSaysWhy) {
    if (!KITVU_BUILT_WITH_WINDOW) {
        GTEST_SKIP() << "built without the window";
    }
    TemporaryFolder folder;
    copyRealFont();
    // A DISPLAY left over from an ssh session whose X server is gone, in a pseudo-terminal.
    const auto inTerminal = [](const std::string& arguments) {
        // The script command gives the program a pseudo-terminal as its controlling terminal and
        // passes on the exit code. Whatever the program writes to the terminal, errors included,
        // arrives in the output, so the checks below read `out` and not `err`.
        return runProcess({"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                           "DISPLAY=:987", "script", "-qfec",
                           std::string(KITVU_PROGRAM) + " " + arguments, "/dev/null"});
    };
    // script hands the line to a shell, so the keys are quoted: a bare < or > would be a
    // redirection.
    const ProcessResult automatic = inTerminal("--keys='a<Esc>'");
    EXPECT_EQ(automatic.exitCode, 0) << automatic.out;
    // This sequence switches a terminal to its alternate screen, so the terminal display was the
    // one that started.
    EXPECT_EQ(automatic.out.rfind("\x1b[?1049h", 0), 0u) << "no terminal screen: " << automatic.out;
    EXPECT_EQ(automatic.out.find("Illegal function call"), std::string::npos);
    EXPECT_EQ(readFile("TEMP.TXT").size(), 810u);

    const ProcessResult window = inTerminal("--display=window");
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(
        window.out.rfind("kitvu: the graphical display DISPLAY=:987 cannot be opened (SDL: ", 0),
        0u)
        << window.out;
    // The terminal turns each newline into a carriage return and a newline.
    EXPECT_NE(window.out.find("); try --display=terminal\r\n"), std::string::npos) << window.out;
}

TEST(ProgramBinary, NeedsNoneOfTheWindowsLibraries) {
    const ProcessResult run = runProcess({"/usr/bin/ldd", KITVU_PROGRAM});
    ASSERT_EQ(run.exitCode, 0);
    // Shows that ldd did list the libraries. Without this, an empty list would pass the check for
    // SDL.
    ASSERT_NE(run.out.find("libc.so"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("SDL"), std::string::npos) << run.out;
}

TEST(ProgramBinary, WithoutAWorkingWindowModuleItRunsHeadlessAndTheWindowIsRefused) {
    TemporaryFolder folder;
    copyRealFont();
    // A copy of the program with no module beside it nor in its installation's library folder.
    std::filesystem::create_directory("bin");
    std::filesystem::copy_file(KITVU_PROGRAM, "bin/kitvu");
    // Where the program looks for the module first: beside itself. The second part of the test
    // puts a file there.
    const std::string module = std::filesystem::absolute("bin/kitvu-window.so").string();
    const auto run = [](std::vector<std::string> arguments) {
        // A display that the window would be tried on, were the module there.
        arguments.insert(arguments.begin(), {"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u",
                                             "SDL_VIDEODRIVER", "DISPLAY=:9999", "bin/kitvu"});
        return runProcess(arguments);
    };
    const auto check = [&](const std::string& why) {
        // Chosen, and left to the automatic choice, which finds no window and no terminal.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--display=none", "--keys=a<Esc>"}, {"--keys=a<Esc>"}}) {
            SCOPED_TRACE(arguments.front());
            // Each headless run has to write the art itself, as what the run before left would
            // satisfy the check.
            std::filesystem::remove("TEMP.TXT");
            const ProcessResult headless = run(arguments);
            EXPECT_EQ(headless.exitCode, 0) << headless.err;
            EXPECT_EQ(readFile("TEMP.TXT").size(), 810u);
        }
        const ProcessResult window = run({"--display=window"});
        EXPECT_EQ(window.exitCode, 1);
        EXPECT_EQ(window.out, "");
        // A build without the window gives the same message whether a module is there or not, so
        // the reason is not looked for.
        if (!KITVU_BUILT_WITH_WINDOW) {
            EXPECT_EQ(window.err, windowNotBuilt);
            return;
        }
        EXPECT_EQ(window.err.rfind("kitvu: the window module ", 0), 0u) << window.err;
        EXPECT_NE(window.err.find(why), std::string::npos) << window.err;
        // No terminal is at hand either, so the advice names the headless display alone.
        EXPECT_TRUE(window.err.ends_with("; try --display=none\n")) << window.err;
    };
    {
        SCOPED_TRACE("no module");
        // Both calls meet the same situation and look for different parts of one message: where
        // the module was sought, and which package brings it.
        check("is not at " + module + " nor at ");
        check("(the package kitvu-window brings it); try");
    }
    {
        SCOPED_TRACE("a module that does not load");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the program tries to load it.
        std::ofstream(module) << "not a shared object";
        check("cannot be loaded: " + module);
    }
}

TEST(ProgramBinary, UsageErrorsEndWithCodeTwoBeforeAnythingIsTouched) {
    TemporaryFolder folder;
    const std::pair<const char*, const char*> cases[] = {
        {"--bogus", "kitvu: unrecognized option '--bogus'\n"},
        {"--keys=<Nope>", "kitvu: bad key script: "},
        {"--display=tv", "kitvu: invalid display 'tv' (window, terminal or none)\n"},
        {"--keys", "kitvu: option '--keys' requires an argument\n"},
        {"-x", "kitvu: invalid option -- 'x'\n"},
    };
    for (const auto& [argument, message] : cases) {
        SCOPED_TRACE(argument);
        const ProcessResult run = runKitvu({argument});
        EXPECT_EQ(run.exitCode, 2);
        // Only the start is compared, because the reason for a bad key script goes on after these
        // words.
        EXPECT_EQ(run.err.rfind(message, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("\nTry 'kitvu --help' for more information.\n"), std::string::npos);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fileExists("kitvu.fnt"));
    }
}

TEST(ProgramBinary, HelpAndVersionAnswerOnStandardOutput) {
    TemporaryFolder folder;
    for (const char* argument : {"--help", "-h"}) {
        SCOPED_TRACE(argument);
        const ProcessResult help = runKitvu({argument});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind("Usage: kitvu", 0), 0u);
    }
    for (const char* argument : {"--version", "-V"}) {
        SCOPED_TRACE(argument);
        const ProcessResult version = runKitvu({argument});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, "kitvu " KITVU_VERSION "\n");
    }
    // Help and version are answered before any font is looked for, or an empty one could have been
    // left here.
    EXPECT_FALSE(fileExists("kitvu.fnt"));
}

TEST(ProgramBinary, RedirectedInputGivesOneKeyPerByte) {
    TemporaryFolder folder;
    copyRealFont();
    // Two bytes give two keys, the letter and then Esc (0x1B), and the art has the 810 bytes that
    // the same keys give when they come from a script.
    const ProcessResult run = runKitvu({"--display=none"}, "a\x1b");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile("TEMP.TXT").size(), 810u);
}

TEST(ProgramBinary, RedirectedInputThatRunsOutEndsWithoutWriting) {
    TemporaryFolder folder;
    copyRealFont();
    const ProcessResult run = runKitvu({"--display=none"}, "abc");
    // Running out of keys is a normal end with code 0, but the art is written only when Esc ends
    // the session. A key script without <Esc> behaves the same way.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
    const ProcessResult script = runKitvu({"--display=none", "--keys=abc"});
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
}

TEST(ProgramBinary, AReportGoesToRedirectedOutputWithoutTheKeyWait) {
    TemporaryFolder folder;
    copyRealFont();
    // Space three times leads to the name entry; the name holds "?".
    const ProcessResult run = runKitvu({"--display=none", "--keys=a   A?<Enter><Esc>"});
    EXPECT_EQ(run.exitCode, 0);
    // The report begins on a new line and goes to standard output, and the run still ends with
    // code 0.
    EXPECT_EQ(run.out.rfind("\r\nBad file name in line ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(" of module KITVU    at address "), std::string::npos);
    // With the output redirected, the prompt that waits for a key is left out.
    EXPECT_EQ(run.out.find("Hit any key"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
    EXPECT_FALSE(fileExists("A?"));
}

}  // namespace
}  // namespace kitvu::test
