#include "platform/window/window_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/display_surface.h"
#include "platform/window/window_tone.h"
#include "support/fake_host.h"
#include "support/png_read.h"
#include "support/run_process.h"

// Last, because Xlib defines macros with common names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "codes/pc_keyboard.h"

namespace kitvu {
namespace {

using namespace std::chrono_literals;

// Windows of parallel tests would overlap (reading pixels back needs the window unobscured)
// and take each other's keyboard focus: one window test at a time on the display.
class DisplayLock {
  public:
    DisplayLock() : fd_(::open(KITVU_BUILD_DIR "/window-tests.lock", O_CREAT | O_RDWR, 0644)) {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    ~DisplayLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

  private:
    int fd_;
};

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// A connection of our own to the display, to look at the window the way the user sees it.
class XView {
  public:
    // A busy X server may turn a new client away for a moment (seen under full parallel load,
    // where a null display then crashed the test): try again for a few seconds.
    XView() {
        XSetErrorHandler(ignoreXErrors);
        for (int attempt = 0; attempt < 50 && x_ == nullptr; ++attempt) {
            x_ = XOpenDisplay(nullptr);
            if (x_ == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    ~XView() {
        if (x_ != nullptr) {
            XCloseDisplay(x_);
        }
    }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;
    Display* get() const { return x_; }

  private:
    Display* x_ = nullptr;
};

// The window's pixels: 0 black, 1 white, 2 anything else.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

std::optional<Capture> capture(Display* x, std::uint64_t window) {
    XWindowAttributes attributes{};
    if (x == nullptr || XGetWindowAttributes(x, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    const unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
    Capture result{attributes.width, attributes.height, {}};
    result.pixels.reserve(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        for (int xx = 0; xx < result.width; ++xx) {
            const unsigned long value = XGetPixel(image, xx, y) & white;
            result.pixels.push_back(value == 0 ? 0 : value == white ? 1 : 2);
        }
    }
    XDestroyImage(image);
    return result;
}

// What a window of the capture's size must show: the surface at the largest whole factor
// that fits, centred, black around it.
::testing::AssertionResult showsPixels(const std::optional<Capture>& shot,
                                       const std::uint8_t* pixels) {
    if (!shot) {
        return ::testing::AssertionFailure() << "the window cannot be read";
    }
    const int scale = std::max(1, std::min(shot->width / 640, shot->height / 480));
    const int left = (shot->width - 640 * scale) / 2;
    const int top = (shot->height - 480 * scale) / 2;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) {
            const int sx = (x - left) / scale;
            const int sy = (y - top) / scale;
            const bool inside = x >= left && y >= top && sx < 640 && sy < 480;
            const int expected = inside ? pixels[sy * 640 + sx] : 0;
            const int actual = shot->pixels[static_cast<std::size_t>(y) * shot->width + x];
            if (actual != expected && wrong++ == 0) {
                first << "window pixel (" << x << ", " << y << ") is " << actual << ", expected "
                      << expected;
            }
        }
    }
    if (wrong > 0) {
        return ::testing::AssertionFailure() << wrong << " pixels differ in the " << shot->width
                                             << " x " << shot->height << " window; " << first.str();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsSurface(const std::optional<Capture>& shot,
                                        const DisplaySurface& surface) {
    return showsPixels(shot, surface.pixels().data());
}

// Keeps the window's events flowing until `done` holds, for at most five seconds.
bool eventually(WindowDisplay& display, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        display.waitForInput(0.02);
    }
    return done();
}

// A surface with text, outlines, fills, a checkerboard and both corner pixels set.
void drawPattern(DisplaySurface& surface) {
    surface.setScreenMode();
    surface.writeText("kitvu window test \x01\x02\xdb\xb0");
    surface.drawBox(28, 380, 175, 21);
    surface.fillBox(300, 100, 50, 30);
    std::vector<std::uint8_t> checker;
    for (int row = 0; row < 16; ++row) {
        checker.push_back(row % 2 == 0 ? 0xAA : 0x55);
        checker.push_back(row % 2 == 0 ? 0xAA : 0x55);
    }
    surface.putImage(500, 200, 16, 16, checker);
    surface.fillBox(0, 0, 0, 0);
    surface.fillBox(639, 479, 0, 0);
}

using dosKey::scanKey;

// Sets an environment variable (or unsets it, for nullptr) for the life of the object.
class EnvironmentSetting {
  public:
    EnvironmentSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentSetting() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WindowDisplay, WithoutADisplayItDoesNotStartAndGivesNoKeys) {
    struct Case {
        const char* name;
        const char* display;
    };
    // SDL would otherwise fall back to a driver that shows nothing at all.
    for (const Case c :
         {Case{"no display named", nullptr}, Case{"nothing at the display", ":64999"}}) {
        SCOPED_TRACE(c.name);
        EnvironmentSetting display("DISPLAY", c.display);
        EnvironmentSetting wayland("WAYLAND_DISPLAY", nullptr);
        EnvironmentSetting driver("SDL_VIDEODRIVER", nullptr);
        WindowDisplay window;
        EXPECT_EQ(WindowDisplay::reachable(), c.display != nullptr);
        std::string why;
        EXPECT_FALSE(WindowDisplay::canOpenDisplay(why));
        EXPECT_NE(why, "");
        EXPECT_FALSE(window.start());
        window.restore();
        window.restore();
        EXPECT_EQ(window.pollKey(), "");
        EXPECT_TRUE(window.inputEnded());
        window.waitForInput(10.0);  // returns at once: there is nothing to wait for
    }
}

TEST(WindowDisplay, ShowsTheSurfaceAtTwiceItsSizeWithSquarePixels) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    DisplayLock lock;
    XView x;
    std::string why;
    EXPECT_TRUE(WindowDisplay::canOpenDisplay(why)) << why;
    WindowDisplay window;
    ASSERT_TRUE(window.start());
    ASSERT_NE(window.nativeWindow(), 0u);
    DisplaySurface surface;
    drawPattern(surface);
    window.present(surface);
    std::optional<Capture> shot;
    eventually(window, [&] {
        shot = capture(x.get(), window.nativeWindow());
        return showsSurface(shot, surface);
    });
    ASSERT_TRUE(showsSurface(shot, surface));
    const Screen* screen = DefaultScreenOfDisplay(x.get());
    if (WidthOfScreen(screen) >= 1280 && HeightOfScreen(screen) >= 960) {
        EXPECT_EQ(shot->width, 1280);
        EXPECT_EQ(shot->height, 960);
    }
    window.restore();
    window.restore();
    EXPECT_EQ(window.nativeWindow(), 0u);
}

TEST(WindowDisplay, ChangesDrawnPieceByPieceAddUpToTheWholeSurface) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    DisplayLock lock;
    XView x;
    WindowDisplay window;
    ASSERT_TRUE(window.start());
    DisplaySurface surface;
    drawPattern(surface);
    window.present(surface);
    // Two bands far apart, one lone pixel in the last column, and a pixel put back as it was.
    surface.drawBox(28, 380, 175, 21, 0);
    surface.writeText("more");
    surface.fillBox(639, 240, 0, 0);
    surface.fillBox(0, 0, 0, 0, 0);
    window.present(surface);
    surface.fillBox(10, 470, 5, 5);
    surface.fillBox(10, 470, 5, 5, 0);
    window.present(surface);
    EXPECT_TRUE(eventually(window, [&] {
        return static_cast<bool>(showsSurface(capture(x.get(), window.nativeWindow()), surface));
    })) << showsSurface(capture(x.get(), window.nativeWindow()), surface).message();
}

TEST(WindowDisplay, ResizedItScalesByTheLargestWholeFactorBetweenBlackBars) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    DisplayLock lock;
    XView x;
    WindowDisplay window;
    ASSERT_TRUE(window.start());
    DisplaySurface surface;
    drawPattern(surface);
    window.present(surface);
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{1000, 700}, Size{1280, 1000}, Size{700, 1000}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        XMoveResizeWindow(x.get(), window.nativeWindow(), 0, 0, static_cast<unsigned>(size.width),
                          static_cast<unsigned>(size.height));
        XSync(x.get(), False);
        std::optional<Capture> shot;
        eventually(window, [&] {
            shot = capture(x.get(), window.nativeWindow());
            return shot && shot->width == size.width && shot->height == size.height &&
                   showsSurface(shot, surface);
        });
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->width, size.width);
        EXPECT_TRUE(showsSurface(shot, surface));
    }
}

TEST(WindowDisplay, AnUncoveredWindowIsDrawnAgain) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    DisplayLock lock;
    XView x;
    WindowDisplay window;
    ASSERT_TRUE(window.start());
    DisplaySurface surface;
    drawPattern(surface);
    window.present(surface);
    ASSERT_TRUE(eventually(window, [&] {
        return static_cast<bool>(showsSurface(capture(x.get(), window.nativeWindow()), surface));
    }));
    // A window of our own over it, without a window manager to stop it, then gone again.
    XSetWindowAttributes cover{};
    cover.override_redirect = True;
    cover.background_pixel = WhitePixel(x.get(), DefaultScreen(x.get()));
    const ::Window over =
        XCreateWindow(x.get(), DefaultRootWindow(x.get()), 0, 0, 2000, 2000, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &cover);
    XMapRaised(x.get(), over);
    XSync(x.get(), False);
    std::this_thread::sleep_for(100ms);
    XDestroyWindow(x.get(), over);
    XSync(x.get(), False);
    EXPECT_TRUE(eventually(window, [&] {
        return static_cast<bool>(showsSurface(capture(x.get(), window.nativeWindow()), surface));
    })) << showsSurface(capture(x.get(), window.nativeWindow()), surface).message();
}

// Types with xdotool into the window, which takes the focus first.
bool typeInto(std::uint64_t window, const std::string& keys) {
    const std::string command = "xdotool windowfocus --sync " + std::to_string(window) +
                                " key --delay 15 " + keys + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> keysUntil(WindowDisplay& window, const std::string& last) {
    std::vector<std::string> keys;
    eventually(window, [&] {
        for (std::string key = window.pollKey(); !key.empty(); key = window.pollKey()) {
            keys.push_back(key);
        }
        return !keys.empty() && keys.back() == last;
    });
    return keys;
}

TEST(WindowDisplay, KeysTypedIntoTheWindowArriveAsADosKeyboardGivesThem) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    DisplayLock lock;
    WindowDisplay window;
    ASSERT_TRUE(window.start());
    DisplaySurface surface;
    surface.setScreenMode();
    window.present(surface);
    // Characters beyond US keys are left to the translation's own tests: xdotool lends them a
    // spare key code and may take it back before the window has read the key. The keyboard
    // map changes twice around such a key, so the keys after it go in a run of their own.
    ASSERT_TRUE(typeInto(window.nativeWindow(),
                         "a shift+b space Return Escape BackSpace Tab shift+Tab ctrl+a ctrl+z "
                         "F1 F10 F11 F12 Left Right Up Down Home End Prior Next Insert Delete "
                         "alt+q alt+m EuroSign"));
    ASSERT_TRUE(typeInto(window.nativeWindow(), "shift+F1 ctrl+1 z"));
    const std::vector<std::string> expected = {
        "a",         "B",         " ",         "\r",        "\x1b",      "\b",         "\t",
        scanKey(15), "\x01",      "\x1a",      scanKey(59), scanKey(68), scanKey(133), scanKey(134),
        scanKey(75), scanKey(77), scanKey(72), scanKey(80), scanKey(71), scanKey(79),  scanKey(73),
        scanKey(81), scanKey(82), scanKey(83), scanKey(16), scanKey(50), scanKey(84),  "z"};
    EXPECT_EQ(keysUntil(window, "z"), expected);
    EXPECT_FALSE(window.inputEnded());
}

TEST(WindowDisplay, ClosingTheWindowEndsTheInputAfterTheKeysBeforeIt) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    DisplayLock lock;
    XView x;
    WindowDisplay window;
    ASSERT_TRUE(window.start());
    DisplaySurface surface;
    surface.setScreenMode();
    window.present(surface);
    ASSERT_TRUE(typeInto(window.nativeWindow(), "x"));
    // What a window manager sends when the user clicks the close button.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window.nativeWindow();
    close.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.get(), window.nativeWindow(), False, NoEventMask, &close);
    XSync(x.get(), False);

    std::vector<std::string> keys;
    EXPECT_TRUE(eventually(window, [&] {
        if (std::string key = window.pollKey(); !key.empty()) {
            keys.push_back(key);
        }
        return window.inputEnded();
    }));
    EXPECT_EQ(keys, std::vector<std::string>{"x"});
    EXPECT_EQ(window.pollKey(), "");
    const auto before = std::chrono::steady_clock::now();
    window.waitForInput(10.0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "waiting on a closed window";
}

// The program, started in the current folder with its keys from the window.
pid_t startProgram(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        std::vector<char*> argv{const_cast<char*>(KITVU_PROGRAM)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// The exit code, or -1 when the program did not end by itself within ten seconds.
int waitForExit(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint64_t windowOfProcess(pid_t process) {
    const std::string command = "timeout 10 xdotool search --sync --pid " +
                                std::to_string(process) + " --name '^kitvu$' 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    unsigned long long window = 0;
    if (output != nullptr) {
        if (std::fscanf(output, "%llu", &window) != 1) {
            window = 0;
        }
        ::pclose(output);
    }
    return window;
}

TEST(WindowProgram, TheWindowShowsWhatTheProgramsOwnScreenshotShows) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    DisplayLock lock;
    test::TemporaryFolder folder;
    std::filesystem::copy_file(KITVU_BUILD_DIR "/kitvu.fnt", "kitvu.fnt");
    XView x;
    const pid_t program = startProgram({"--display=window", "--screenshot=shot.png"});
    const std::uint64_t window = windowOfProcess(program);
    ASSERT_NE(window, 0u) << "no window came up";

    // The main loop's box blinks: over a second and a half the window shows it off as well as
    // on. Off, it is the screen as it stands after Esc, which erases the box.
    std::vector<Capture> seen;
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        if (std::optional<Capture> shot = capture(x.get(), window)) {
            seen.push_back(std::move(*shot));
        }
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(typeInto(window, "Escape"));
    EXPECT_EQ(waitForExit(program), 0);

    const std::optional<Bitmap> screenshot = readBitmapPng("shot.png");
    ASSERT_TRUE(screenshot);
    ASSERT_EQ(screenshot->width, 640);
    ASSERT_EQ(screenshot->height, 480);
    ASSERT_GT(std::count(screenshot->pixels.begin(), screenshot->pixels.end(), 1), 1000)
        << "the screenshot shows next to nothing";
    ASSERT_FALSE(seen.empty());
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    bool matched = false;
    for (const Capture& shot : seen) {
        last = showsPixels(shot, screenshot->pixels.data());
        matched = matched || last;
    }
    EXPECT_TRUE(matched) << "none of " << seen.size()
                         << " captures shows the screenshot; the last: " << last.message();
}

TEST(WindowProgram, AWindowDestroyedByAnotherClientEndsTheProgramAsClosingItDoes) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    DisplayLock lock;
    test::TemporaryFolder folder;
    std::filesystem::copy_file(KITVU_BUILD_DIR "/kitvu.fnt", "kitvu.fnt");
    XView x;
    const pid_t program = startProgram({"--display=window"});
    const std::uint64_t window = windowOfProcess(program);
    ASSERT_NE(window, 0u) << "no window came up";
    ASSERT_TRUE(typeInto(window, "a"));  // a pick: the blinking box draws into the window

    XDestroyWindow(x.get(), window);
    XSync(x.get(), False);

    EXPECT_EQ(waitForExit(program), 0);
    EXPECT_FALSE(std::filesystem::exists("TEMP.TXT"));
}

// Clicks with xdotool at surface pixel (x, y) of the window, through its scale and bars;
// button 5 is a turn of the wheel towards the user.
bool clickInto(std::uint64_t window, int x, int y, int button = 1) {
    const std::string geometry =
        "timeout 10 xdotool getwindowgeometry --shell " + std::to_string(window);
    FILE* output = ::popen(geometry.c_str(), "r");
    int width = 0;
    int height = 0;
    char line[128];
    while (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
        std::sscanf(line, "WIDTH=%d", &width);
        std::sscanf(line, "HEIGHT=%d", &height);
    }
    if (output != nullptr) {
        ::pclose(output);
    }
    const int scale = std::max(1, std::min(width / 640, height / 480));
    const int left = (width - 640 * scale) / 2 + x * scale + scale / 2;
    const int top = (height - 480 * scale) / 2 + y * scale + scale / 2;
    // A click goes to the window under the pointer: no focus needed, none waited for.
    const std::string command = "timeout 10 xdotool mousemove --window " + std::to_string(window) +
                                " " + std::to_string(left) + " " + std::to_string(top) + " click " +
                                std::to_string(button) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(WindowProgram, ClicksOnStripGlyphsPickAsTheirLettersDoAndTheWheelPages) {
    if (!WindowDisplay::reachable()) {
        GTEST_SKIP() << "no graphical display";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    DisplayLock lock;
    test::TemporaryFolder folder;
    std::filesystem::copy_file(KITVU_BUILD_DIR "/kitvu.fnt", "kitvu.fnt");
    ASSERT_EQ(test::runKitvu({"--display=none", "--keys=au<Right>M<Esc>"}).exitCode, 0);
    const std::string typed = test::readFile("TEMP.TXT");
    ASSERT_FALSE(typed.empty());
    std::filesystem::remove("TEMP.TXT");

    XView x;
    const pid_t program = startProgram({"--display=window"});
    // Should the test stop early, the program goes with it: left running, it would hold the
    // display's lock (and the test's output) for every test after it.
    struct Ending {
        pid_t pid;
        bool reaped = false;
        ~Ending() {
            if (!reaped && pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } ending{program};
    const std::uint64_t window = windowOfProcess(program);
    ASSERT_NE(window, 0u) << "no window came up";
    // The screen without the row of the blinking box: what a pick changes.
    const auto screenBesideTheBox = [&]() -> std::optional<std::vector<std::uint8_t>> {
        const std::optional<Capture> shot = capture(x.get(), window);
        if (!shot || shot->width < 640 || shot->height < 480) {
            return std::nullopt;
        }
        const int scale = std::min(shot->width / 640, shot->height / 480);
        const int top = (shot->height - 480 * scale) / 2;
        std::vector<std::uint8_t> pixels = shot->pixels;
        const auto rowBytes = pixels.size() / static_cast<std::size_t>(shot->height);
        std::fill(pixels.begin() + static_cast<std::ptrdiff_t>((top + 370 * scale) * rowBytes),
                  pixels.begin() + static_cast<std::ptrdiff_t>((top + 410 * scale) * rowBytes), 0);
        return pixels;
    };
    // Waits until the screen beside the box is drawn and differs from `before`.
    const auto changedFrom = [&](const std::optional<std::vector<std::uint8_t>>& before) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            const auto now = screenBesideTheBox();
            if (now && (!before || *now != *before) &&
                std::any_of(now->begin(), now->end(), [](std::uint8_t p) { return p != 0; })) {
                return now;
            }
            std::this_thread::sleep_for(30ms);
        }
        return std::optional<std::vector<std::uint8_t>>{};
    };
    std::optional<std::vector<std::uint8_t>> shown = changedFrom(std::nullopt);
    ASSERT_TRUE(shown) << "the window shows nothing";
    // Glyph a at its left edge, the letter under glyph u, the wheel over the strip (the next
    // page), glyph M: each a change that shows.
    struct Press {
        int x;
        int y;
        int button;
    };
    for (const Press& press : {Press{2, 416, 1}, Press{16 * 20 + 10, 440, 1},
                               Press{16 * 10, 430, 5}, Press{16 * 38 + 17, 431, 1}}) {
        ASSERT_TRUE(clickInto(window, press.x, press.y, press.button));
        std::optional<std::vector<std::uint8_t>> now = changedFrom(shown);
        if (!now) {
            // A busy X server may drop a synthetic click; after five quiet seconds it was.
            ASSERT_TRUE(clickInto(window, press.x, press.y, press.button));
            now = changedFrom(shown);
        }
        ASSERT_TRUE(now) << "nothing changed at " << press.x << ", " << press.y;
        shown = now;
    }
    ASSERT_TRUE(clickInto(window, 300, 200));  // beside the strip: nothing
    std::this_thread::sleep_for(200ms);
    // The pointer goes to the screen's far corner, away from where the next tests' windows open.
    [[maybe_unused]] const int moved =
        std::system("timeout 10 xdotool mousemove 1919 1079 >/dev/null 2>&1");
    ASSERT_TRUE(typeInto(window, "Escape"));
    EXPECT_EQ(waitForExit(program), 0);
    ending.reaped = true;
    EXPECT_EQ(test::readFile("TEMP.TXT"), typed);
}

TEST(WindowTone, TheBellIsAShortToneSilentAtBothEnds) {
    const std::vector<std::int16_t> tone = bellTone(44100);
    ASSERT_EQ(tone.size(), 6615u);  // 0.15 s
    EXPECT_EQ(tone.front(), 0);
    EXPECT_LT(std::abs(tone.back()), 100);
    int crossings = 0;
    for (std::size_t i = 1; i < tone.size(); ++i) {
        crossings += (tone[i - 1] < 0) != (tone[i] < 0);
    }
    EXPECT_NEAR(crossings, 2 * 896 * 0.15, 3);
}

TEST(WindowTone, TheSoundDeviceIsOpenOnlyWhileTheToneSounds) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowTone tone;
    EXPECT_FALSE(tone.open());
    tone.service();
    EXPECT_FALSE(tone.open());
    tone.play();
    ASSERT_TRUE(tone.open());
    const auto firstDue = tone.closeDue();
    // Rung again and again while it plays: one more tone at most.
    for (int i = 0; i < 10; ++i) {
        tone.play();
    }
    EXPECT_GT(tone.closeDue(), firstDue);
    EXPECT_LT(tone.closeDue() - firstDue, 400ms);  // ten more tones would last 1.5 s
    tone.service();
    EXPECT_TRUE(tone.open());
    std::this_thread::sleep_until(tone.closeDue() + 10ms);
    tone.service();
    EXPECT_FALSE(tone.open());
}

}  // namespace
}  // namespace kitvu
