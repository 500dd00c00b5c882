// The C library through its header, against the command line: every case of the doors' table
// gives the bytes, the missing characters and the failures of `kitvu render`, whole and in
// pieces cut anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "api/kitvu.h"
#include "pieces_in_c.h"
#include "support/door_cases.h"
#include "support/run_process.h"

namespace {

using kitvu::test::doorCases;
using kitvu::test::runKitvu;

// A failed ASSERT_ leaves the test at once, and the renderer still goes back through the library's
// own function. unique_ptr skips the deleter for a null pointer, which is what a refused creation
// leaves.
struct RendererDeleter {
    void operator()(kitvu_renderer* renderer) const { kitvu_renderer_free(renderer); }
};
using Renderer = std::unique_ptr<kitvu_renderer, RendererDeleter>;

// One attempt at making a renderer. The tests expect either KITVU_OK with a renderer, or another
// status with a null renderer and the reason in the message.
struct Made {
    Renderer renderer;
    int status = KITVU_OK;
    std::string message;
};

// The array only borrows the characters of `options`, and callers often pass a temporary list, so
// the pointers last no longer than the caller's expression. A renderer used after that must not
// depend on them.
Made makeRenderer(const std::vector<std::string>& options) {
    std::vector<const char*> pointers;
    for (const std::string& option : options) {
        pointers.push_back(option.c_str());
    }
    kitvu_renderer* renderer = nullptr;
    char* message = nullptr;
    Made made;
    made.status = kitvu_renderer_new(pointers.data(), pointers.size(), &renderer, &message);
    made.renderer.reset(renderer);
    made.message = message != nullptr ? message : "";
    // The text was copied above, so the library's buffer can go now. When there was no message
    // this passes null.
    kitvu_free(message);
    return made;
}

// What one draw gave, in the same form for both ways of drawing, so that they can be compared
// field by field.
struct Drawn {
    int status = KITVU_OK;
    std::string art;
    std::vector<std::uint32_t> missing;
    std::string message;
};

// Draws the text in one call, then asks the renderer what was missing and what it has to say.
// Those two answers are about the latest text, so they are copied here before another draw
// replaces them.
Drawn drawWhole(kitvu_renderer* renderer, const std::string& text) {
    Drawn drawn;
    char* art = nullptr;
    size_t size = 0;
    drawn.status = kitvu_render(renderer, text.data(), text.size(), &art, &size);
    if (art != nullptr) {
        drawn.art.assign(art, size);
        // The art is followed by a zero byte that the size does not count. The copy goes by the
        // size, since a PNG holds zero bytes of its own.
        EXPECT_EQ(art[size], '\0');
    }
    kitvu_free(art);
    size_t count = 0;
    // This array stays the renderer's: it is copied and not freed here, unlike the art.
    const uint32_t* missing = kitvu_renderer_missing(renderer, &count);
    drawn.missing.assign(missing, missing + count);
    drawn.message = kitvu_renderer_message(renderer);
    return drawn;
}

// Draws the same text through the stream, cut every `piece` bytes without regard to characters. A
// piece of 0 would never advance through a text that is not empty.
Drawn drawInPieces(kitvu_renderer* renderer, const std::string& text, size_t piece) {
    Drawn drawn;
    char* art = nullptr;
    size_t size = 0;
    size_t calls = 0;
    drawn.status =
        kitvu_test_draw_in_pieces(renderer, text.data(), text.size(), piece, &art, &size, &calls);
    // When the sink was never called the art is null and the size 0, which gives an empty string.
    drawn.art.assign(art != nullptr ? art : "", size);
    // The C helper grew this buffer with realloc, so it goes back through free and not through
    // kitvu_free.
    std::free(art);
    size_t count = 0;
    const uint32_t* missing = kitvu_renderer_missing(renderer, &count);
    drawn.missing.assign(missing, missing + count);
    drawn.message = kitvu_renderer_message(renderer);
    return drawn;
}

// The characters that `kitvu render` named on standard error as not in the font.
std::vector<std::uint32_t> namedMissing(const std::string& err) {
    std::vector<std::uint32_t> codes;
    // The part before the fixed words takes whatever stands between the number and them, but never
    // crosses a line end. "kitvu: U+FFFE is not in the font" gives 0xFFFE. Order and repeats are
    // kept, so the comparison with the library's list checks those too.
    const std::regex line("kitvu: U\\+([0-9A-F]+)[^\\n]* is not in the font");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator();
         ++it) {
        codes.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    }
    return codes;
}

// Without a newline, find gives npos and substr returns the whole text, so a library message and a
// command line can both be passed.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The command line writes 24-bit colour where it is asked for colour, as the library does.
void asATrueColourTerminalSays() {
    ::setenv("COLORTERM", "truecolor", 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("NO_COLOR");
}

TEST(LibraryDoor, EveryCaseOfTheTableDrawsTheBytesOfTheCommandLineWholeAndInPieces) {
    asATrueColourTerminalSays();
    for (const kitvu::test::DoorCase& doorCase : doorCases()) {
        SCOPED_TRACE(doorCase.name);
        const kitvu::test::ProcessResult command =
            runKitvu(kitvu::test::commandLineOf(doorCase), doorCase.text);
        Made made = makeRenderer(doorCase.options);
        // The option is refused by both doors: exit code 2 on one side, a status and no renderer
        // on the other. The command may add lines after the reason, so only its first line is
        // compared, and there is nothing to draw with afterwards.
        if (doorCase.expect == "option") {
            EXPECT_EQ(command.exitCode, 2);
            EXPECT_EQ(made.status, KITVU_ERROR_OPTION);
            EXPECT_EQ("kitvu render: " + made.message, firstLine(command.err));
            EXPECT_EQ(made.renderer, nullptr);
            continue;
        }
        // The draws below need a renderer, so a failure here ends the whole test and not just this
        // case.
        ASSERT_EQ(made.status, KITVU_OK) << made.message;
        // A strict case fails on a missing character, yet its art is still compared in full below.
        const bool strict = doorCase.expect == "strict";
        EXPECT_EQ(command.exitCode, strict ? 1 : 0) << command.err;
        const Drawn whole = drawWhole(made.renderer.get(), doorCase.text);
        EXPECT_EQ(whole.status, strict ? KITVU_ERROR_MISSING : KITVU_OK) << whole.message;
        EXPECT_TRUE(whole.art == command.out) << "library:\n"
                                              << whole.art << "\ncommand line:\n"
                                              << command.out;
        EXPECT_EQ(whole.missing, namedMissing(command.err));
        EXPECT_EQ(!whole.missing.empty(), doorCase.expect == "missing" || strict);
        // Pieces of 7 bytes cut most characters; the long text in pieces of a few hundred.
        const Drawn pieces = drawInPieces(made.renderer.get(), doorCase.text,
                                          doorCase.text.size() > 10000 ? 333 : 7);
        // The same renderer has already drawn the text whole, so this also shows that the first
        // draw left nothing behind that alters the second.
        EXPECT_EQ(pieces.status, whole.status) << pieces.message;
        EXPECT_TRUE(pieces.art == whole.art);
        EXPECT_EQ(pieces.missing, whole.missing);
    }
}

TEST(LibraryDoor, ARendererDrawsTextAfterTextAndEachCallSaysOnlyWhatItsTextLacked) {
    Made made = makeRenderer({"style=half"});
    ASSERT_EQ(made.status, KITVU_OK);
    // F4 8F BF BD is the UTF-8 form of U+10FFFD. FF can begin no UTF-8 character and is reported
    // as 0xDC00 + 0xFF = 0xDCFF.
    const Drawn lacking = drawWhole(made.renderer.get(), "a\xF4\x8F\xBF\xBD\xFF");
    EXPECT_EQ(lacking.missing, (std::vector<std::uint32_t>{0x10FFFD, 0xDCFF}));
    const Drawn full = drawWhole(made.renderer.get(), "你好");
    EXPECT_EQ(full.status, KITVU_OK);
    EXPECT_TRUE(full.missing.empty());
    EXPECT_EQ(full.message, "");
    // The temporary renderer lives until the end of this whole expression, so the raw pointer
    // taken from it is still good during the draw.
    EXPECT_TRUE(full.art == drawWhole(makeRenderer({"style=half"}).renderer.get(), "你好").art);
    EXPECT_EQ(std::string(kitvu_version()), KITVU_VERSION);
}

TEST(LibraryDoor, OptionsAreTheCommandLinesWithUnderscoresForHyphens) {
    Made underscored = makeRenderer({"line_gap=3", "gradient_direction=vertical"});
    Made hyphenated = makeRenderer({"line-gap=3", "gradient-direction=vertical"});
    ASSERT_EQ(underscored.status, KITVU_OK) << underscored.message;
    ASSERT_EQ(hyphenated.status, KITVU_OK);
    // Two lines of text are needed, because a gap between lines does not show with one.
    EXPECT_TRUE(drawWhole(underscored.renderer.get(), "一\n二").art ==
                drawWhole(hyphenated.renderer.get(), "一\n二").art);
}

TEST(LibraryDoor, WhatCannotBeDoneIsAStatusAndAMessageNeverAnExit) {
    asATrueColourTerminalSays();
    const struct {
        std::vector<std::string> options;
        int status;
        std::string message;  // empty: the command line's, after "kitvu: "
    } cases[] = {
        {{""}, KITVU_ERROR_OPTION, "'' is not an option: give NAME=VALUE or NAME"},
        {{"-style=half"},
         KITVU_ERROR_OPTION,
         "'-style=half' is not an option: give NAME=VALUE or NAME"},
        {{"help"},
         KITVU_ERROR_OPTION,
         "--help is an option of the command alone, not of a renderer"},
        {{"verbose"},
         KITVU_ERROR_OPTION,
         "--verbose is an option of the command alone, not of a renderer"},
        {{"list_typefaces"},
         KITVU_ERROR_OPTION,
         "--list-typefaces is an option of the command alone, not of a renderer (kitvu_typefaces "
         "lists the typefaces)"},
        {{"font=/no/such/folder/kitvu.fnt"}, KITVU_ERROR_DATA, ""},
        {{"typeface=No Such Family Anywhere"}, KITVU_ERROR_DATA, ""},
        {{"font-file=" KITVU_SOURCE_DIR "/README.md"}, KITVU_ERROR_DATA, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        const Made made = makeRenderer(c.options);
        EXPECT_EQ(made.status, c.status);
        EXPECT_EQ(made.renderer, nullptr);
        // A case with a fixed text is finished here. The others are checked against what the
        // command says for the same options.
        if (!c.message.empty()) {
            EXPECT_EQ(made.message, c.message);
            continue;
        }
        // The same options with two hyphens before each: "font=/no/such/folder/kitvu.fnt" becomes
        // "--font=/no/such/folder/kitvu.fnt". These fail with exit code 1, where a refused option
        // gives 2.
        std::vector<std::string> arguments{"render"};
        for (const std::string& option : c.options) {
            arguments.push_back("--" + option);
        }
        const kitvu::test::ProcessResult command = runKitvu(arguments, "你");
        EXPECT_EQ(command.exitCode, 1);
        EXPECT_EQ("kitvu: " + made.message, firstLine(command.err));
    }

    // Calls out of their order, and without their places.
    Made made = makeRenderer({});
    ASSERT_EQ(made.status, KITVU_OK);
    kitvu_renderer* renderer = made.renderer.get();
    EXPECT_EQ(kitvu_stream_write(renderer, "a", 1), KITVU_ERROR_USAGE);
    EXPECT_EQ(std::string(kitvu_renderer_message(renderer)),
              "no text has begun (kitvu_stream_begin)");
    EXPECT_EQ(kitvu_stream_end(renderer), KITVU_ERROR_USAGE);
    char* art = nullptr;
    // Starts away from 0, so that the check below proves the failing call set it.
    size_t size = 7;
    EXPECT_EQ(kitvu_render(nullptr, "a", 1, &art, &size), KITVU_ERROR_USAGE);
    EXPECT_EQ(art, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(kitvu_render(renderer, nullptr, 1, &art, &size), KITVU_ERROR_USAGE);
    EXPECT_EQ(kitvu_stream_begin(renderer, nullptr, nullptr), KITVU_ERROR_USAGE);
    kitvu_renderer* none = nullptr;
    // A null array with a count of 1 is refused. The last argument is null as well: a caller may
    // do without the message.
    EXPECT_EQ(kitvu_renderer_new(nullptr, 1, &none, nullptr), KITVU_ERROR_USAGE);
    // An empty text is no error and gives empty art. It also shows that the refused calls above
    // left the renderer usable.
    EXPECT_EQ(kitvu_render(renderer, "", 0, &art, &size), KITVU_OK);
    EXPECT_EQ(size, 0u);
    kitvu_free(art);
}

TEST(LibraryDoor, ASinkThatSaysStopEndsTheTextThere) {
    Made made = makeRenderer({"width=20"});
    ASSERT_EQ(made.status, KITVU_OK);
    int calls = 0;
    // The lambda captures nothing, so it converts to a plain function pointer, and the counter
    // travels through the context. A result other than 0 tells the library to stop.
    const kitvu_sink stopAtOnce = [](void* context, const char*, size_t) {
        ++*static_cast<int*>(context);
        return 1;
    };
    ASSERT_EQ(kitvu_stream_begin(made.renderer.get(), stopAtOnce, &calls), KITVU_OK);
    // Both lines are 20 bytes: six characters of three bytes and two newlines. They arrive in one
    // write, so a count of 1 shows that the sink is not called again once it has said stop.
    EXPECT_EQ(kitvu_stream_write(made.renderer.get(), "一二三\n四五六\n", 20), KITVU_ERROR_SINK);
    EXPECT_EQ(calls, 1);
    // The stop ended the text, so a further write is refused just as one before kitvu_stream_begin
    // is.
    EXPECT_EQ(kitvu_stream_write(made.renderer.get(), "七", 3), KITVU_ERROR_USAGE);
}

TEST(LibraryDoor, RenderersOnSeveralThreadsDrawAtOnceAsOneDrawsAlone) {
    const std::string text = "永和九年，岁在癸丑，暮春之初，会于会稽山阴之兰亭。\n";
    const std::vector<std::vector<std::string>> options{
        {"style=half", "face=traditional"}, {"format=svg"}, {"format=png", "rainbow"}, {}};
    std::vector<std::string> alone;
    for (const auto& set : options) {
        alone.push_back(drawWhole(makeRenderer(set).renderer.get(), text).art);
    }
    // One renderer that all the threads use at once, beside the one each makes for itself. Its
    // reference art is drawn before any thread starts.
    Made shared = makeRenderer({"style=quadrant"});
    const std::string sharedAlone = drawWhole(shared.renderer.get(), text).art;
    // Two threads for each set of options, eight in all: threads 1 and 5 both draw the SVG. The
    // lists have their full size beforehand and each thread writes only its own element, so they
    // need no lock.
    std::vector<std::string> together(options.size() * 2);
    std::vector<std::string> sharedTogether(options.size() * 2);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < together.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&, i] {
            Made own = makeRenderer(options[i % options.size()]);
            for (int round = 0; round < 5; ++round) {
                // Each round overwrites the one before, so the art compared is that of the fifth.
                together[i] = drawWhole(own.renderer.get(), text).art;
                sharedTogether[i] = drawWhole(shared.renderer.get(), text).art;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < together.size(); ++i) {
        EXPECT_TRUE(together[i] == alone[i % options.size()]) << i;
        EXPECT_TRUE(sharedTogether[i] == sharedAlone) << i;
    }
}

TEST(LibraryDoor, TheTypefacesAreThoseTheCommandLists) {
    char* list = nullptr;
    size_t size = 0;
    char* message = nullptr;
    ASSERT_EQ(kitvu_typefaces(&list, &size, &message), KITVU_OK) << (message ? message : "");
    const std::string listed(list, size);
    kitvu_free(list);
    EXPECT_EQ(listed, runKitvu({"render", "--list-typefaces"}).out);
    // The comparison above would also hold if both lists were empty. This one needs a WenQuanYi
    // typeface on the machine that runs the test.
    EXPECT_NE(listed.find("WenQuanYi"), std::string::npos);
}

}  // namespace
