// The window module as the program opens it: this test program is linked as the program
// ships (its own libstdc++ and libgcc), opens kitvu-window.so with dlopen, and drives the C
// table alone: a frame drawn and read back from the X server, keys typed and a click made into
// the window.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/window_module.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

const kitvu_window_table* openModule() {
    // RTLD_NOW resolves the module's functions while it loads, so a missing one fails here with a
    // reason and not in the middle of a test. RTLD_LOCAL keeps its symbols out of the lookups of
    // other libraries.
    void* handle = ::dlopen(KITVU_BUILD_DIR "/kitvu-window.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ADD_FAILURE() << ::dlerror();
        return nullptr;
    }
    const auto entry = reinterpret_cast<kitvu_window_entry>(::dlsym(handle, KITVU_WINDOW_ENTRY));
    return entry != nullptr ? entry() : nullptr;  // the handle stays open, as the program's does
}

// The window tests share one display: one at a time (the same lock as theirs).
class DisplayLock {
  public:
    // flock blocks until the other holder lets go. If the lock file cannot be opened, fd_ is
    // negative and the test goes on without a lock.
    DisplayLock() : fd_(::open(KITVU_BUILD_DIR "/window-tests.lock", O_CREAT | O_RDWR, 0644)) {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    // Closing the descriptor releases the lock. The kernel does the same when a test process dies,
    // so a crash cannot block later tests.
    ~DisplayLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time and give up the lock while the first
    // object still counts on it.
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

  private:
    int fd_;
};

// Whether the window shows white at the middle of the surface's left half and black at the
// middle of its right half, at whatever whole factor it is scaled.
bool showsLeftHalfWhite(std::uint64_t window) {
    // A connection of its own makes this read what the X server holds, independent of what the
    // module believes it has drawn.
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        return false;
    }
    XWindowAttributes attributes{};
    bool shown = false;
    // XGetImage on a window that is not viewable is an X error, and Xlib's default handler ends
    // the process on it, so the map state is tested first.
    if (XGetWindowAttributes(x, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            // The three channel masks together are white in the window's own pixel format. Masking
            // with them also drops bits that carry no colour.
            const unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
            const int middle = attributes.height / 2;
            // The two points lie a quarter of the width either side of the centre: in a window
            // 1280 wide, at x = 320 and x = 960.
            shown =
                (XGetPixel(image, attributes.width / 2 - attributes.width / 4, middle) & white) ==
                    white &&
                (XGetPixel(image, attributes.width / 2 + attributes.width / 4, middle) & white) ==
                    0;
            XDestroyImage(image);
        }
    }
    XCloseDisplay(x);
    return shown;
}

TEST(WindowModuleTable, IsCompleteAndSaysWhyAStaleDisplayCannotBeOpened) {
    const kitvu_window_table* table = openModule();
    ASSERT_NE(table, nullptr);
    // Version and size show that the module and this test were built with the same table layout,
    // which the calls through it rely on.
    EXPECT_EQ(table->version, static_cast<std::uint32_t>(KITVU_WINDOW_TABLE_VERSION));
    EXPECT_EQ(table->tableSize, sizeof(kitvu_window_table));

    // Copied into a string, since the pointer from getenv may not outlast the setenv below.
    const std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":987", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // The starting text would still be there if the module returned 0 without giving a reason.
    char why[256] = "unchanged";
    EXPECT_EQ(table->canOpenDisplay(why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("DISPLAY=:987"), std::string::npos) << why;
    char tiny[8];
    EXPECT_EQ(table->open(tiny, sizeof tiny), nullptr);
    EXPECT_EQ(std::string(tiny).size(), 7u) << "the reason is cut to the buffer, ended by a zero";
    // The next test skips itself when DISPLAY is not set, so the variable goes back to what it
    // was, and an empty one is removed.
    if (saved.empty()) {
        ::unsetenv("DISPLAY");
    } else {
        ::setenv("DISPLAY", saved.c_str(), 1);
    }
}

TEST(WindowModuleTable, DrawsAFrameAndReadsKeysAndAClickMadeInTheWindow) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no graphical display";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    // Declared before the window is opened, the lock is released when the test returns, even from
    // a failed assertion.
    DisplayLock lock;
    const kitvu_window_table* table = openModule();
    ASSERT_NE(table, nullptr);
    char why[256] = "";
    ASSERT_EQ(table->canOpenDisplay(why, sizeof why), 1) << why;
    kitvu_window* window = table->open(why, sizeof why);
    ASSERT_NE(window, nullptr) << why;
    const std::uint64_t id = table->nativeWindow(window);
    ASSERT_NE(id, 0u);

    // One byte a pixel, row after row: 1 shows as white and 0 as black. Different halves also
    // reveal a frame that is mirrored or drawn in a single colour.
    std::vector<std::uint8_t> pixels(KITVU_WINDOW_WIDTH * KITVU_WINDOW_HEIGHT, 0);
    for (int y = 0; y < KITVU_WINDOW_HEIGHT; ++y) {
        std::fill_n(pixels.begin() + y * KITVU_WINDOW_WIDTH, KITVU_WINDOW_WIDTH / 2, 1);
    }
    table->present(window, pixels.data());
    bool drawn = false;
    // The server maps and paints the window in its own time, so the picture is polled for up to
    // five seconds, with wait letting the module work in between.
    for (auto until = std::chrono::steady_clock::now() + 5s;
         !drawn && std::chrono::steady_clock::now() < until;) {
        table->wait(window, 0.02);
        drawn = showsLeftHalfWhite(id);
    }
    EXPECT_TRUE(drawn) << "the frame is not what the window shows";

    // With --sync, xdotool goes on only once the window has the focus; keys sent earlier could
    // land in another window.
    const std::string type =
        "xdotool windowfocus --sync " + std::to_string(id) + " key --delay 15 a F1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(type.c_str()), 0);
    std::vector<kitvu_window_event> keys;
    for (auto until = std::chrono::steady_clock::now() + 5s;
         keys.size() < 2 && std::chrono::steady_clock::now() < until;) {
        table->wait(window, 0.02);
        kitvu_window_event event{};
        // The queue is emptied after each wait, and events other than keys are dropped.
        while (table->nextEvent(window, &event) == 1) {
            if (event.type == KITVU_WINDOW_EVENT_KEY) {
                keys.push_back(event);
            }
        }
    }
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].code, 'a');
    EXPECT_EQ(keys[1].code, 0);
    EXPECT_EQ(keys[1].scan, 59) << "F1 comes as code 0 and its scan code";

    // A click, in surface pixels whatever the window's scale.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, id, &attributes);
    XCloseDisplay(x);
    // The largest whole factor at which the surface fits in both directions, and at least 1 in a
    // smaller window. A window 2.5 times as wide and 3 times as high gives 2.
    const int scale = std::max(1, std::min(attributes.width / KITVU_WINDOW_WIDTH,
                                           attributes.height / KITVU_WINDOW_HEIGHT));
    // The surface is centred, so half of the space left over lies before it. At scale 2 the click
    // goes to left + 200, top + 100 and must come back as 100, 50.
    const int left = (attributes.width - KITVU_WINDOW_WIDTH * scale) / 2;
    const int top = (attributes.height - KITVU_WINDOW_HEIGHT * scale) / 2;
    const std::string click = "xdotool mousemove --sync --window " + std::to_string(id) + " " +
                              std::to_string(left + 100 * scale) + " " +
                              std::to_string(top + 50 * scale) + " click 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    kitvu_window_event clicked{};
    for (auto until = std::chrono::steady_clock::now() + 5s;
         clicked.type != KITVU_WINDOW_EVENT_CLICK && std::chrono::steady_clock::now() < until;) {
        table->wait(window, 0.02);
        // The type is tested before the next event is fetched, so that a click, once found, is not
        // overwritten by whatever follows it.
        while (clicked.type != KITVU_WINDOW_EVENT_CLICK &&
               table->nextEvent(window, &clicked) == 1) {
        }
    }
    ASSERT_EQ(clicked.type, KITVU_WINDOW_EVENT_CLICK);
    EXPECT_EQ(clicked.x, 100);
    EXPECT_EQ(clicked.y, 50);
    EXPECT_EQ(clicked.button, 1);

    // Neither the keys nor the click may have ended the window.
    EXPECT_EQ(table->ended(window), 0);
    table->close(window);
}

}  // namespace
