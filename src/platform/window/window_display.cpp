#include "platform/window/window_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "codes/shown_value.h"
#include "platform/posix/posix_io.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_tone.h"
#include "platform/window/window_x11_watch.h"

namespace kitvu {

namespace {

constexpr int surfaceWidth = DisplaySurface::width;
constexpr int surfaceHeight = DisplaySurface::height;

// The factor the window opens with: 2 when the screen has room for it, else 1.
int startScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * surfaceWidth &&
        usable.h >= 2 * surfaceHeight) {
        return 2;
    }
    return 1;
}

// Where the surface lies in a window of the given size: the largest whole factor that fits
// (at least 1, cut off at the edges if the window is smaller still), centred.
struct Layout {
    int scale;
    int left;
    int top;
};

Layout layoutFor(int windowWidth, int windowHeight) {
    const int scale =
        std::max(1, std::min(windowWidth / surfaceWidth, windowHeight / surfaceHeight));
    return {scale, (windowWidth - surfaceWidth * scale) / 2,
            (windowHeight - surfaceHeight * scale) / 2};
}

// The part of a rectangle that lies on the window surface; empty (w or h 0) when none.
SDL_Rect clipped(SDL_Rect rect, const SDL_Surface& target) {
    const int right = std::min(rect.x + rect.w, target.w);
    const int bottom = std::min(rect.y + rect.h, target.h);
    rect.x = std::max(rect.x, 0);
    rect.y = std::max(rect.y, 0);
    rect.w = std::max(0, right - rect.x);
    rect.h = std::max(0, bottom - rect.y);
    return rect;
}

void storePixel(std::uint8_t* at, int bytesPerPixel, Uint32 value) {
    if (bytesPerPixel == 4) {
        std::memcpy(at, &value, 4);
        return;
    }
    // A mapped colour of fewer bytes sits in the low-order bytes of the value.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    std::memcpy(at, reinterpret_cast<const std::uint8_t*>(&value) + (4 - bytesPerPixel),
                static_cast<std::size_t>(bytesPerPixel));
#else
    std::memcpy(at, &value, static_cast<std::size_t>(bytesPerPixel));
#endif
}

// Writes the shown pixels of rows top..bottom-1, columns left..right-1 scaled into the window
// surface, and returns the window rectangle they cover.
SDL_Rect paint(const std::uint8_t* shown, SDL_Surface& target, std::vector<std::uint8_t>& row,
               int top, int bottom, int left, int right) {
    const Layout layout = layoutFor(target.w, target.h);
    const int scale = layout.scale;
    const SDL_Rect area = clipped({layout.left + left * scale, layout.top + top * scale,
                                   (right - left) * scale, (bottom - top) * scale},
                                  target);
    if (area.w == 0 || area.h == 0) {
        return area;
    }
    const int bytesPerPixel = target.format->BytesPerPixel;
    const Uint32 colours[2] = {SDL_MapRGB(target.format, 0, 0, 0),
                               SDL_MapRGB(target.format, 255, 255, 255)};
    row.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(bytesPerPixel));
    if (SDL_MUSTLOCK(&target)) {
        SDL_LockSurface(&target);
    }
    auto* pixels = static_cast<std::uint8_t*>(target.pixels);
    int builtFor = -1;
    for (int windowY = area.y; windowY < area.y + area.h; ++windowY) {
        const int surfaceY = (windowY - layout.top) / scale;
        if (surfaceY != builtFor) {
            const std::uint8_t* from = shown + surfaceY * surfaceWidth;
            for (int i = 0; i < area.w; ++i) {
                const int surfaceX = (area.x + i - layout.left) / scale;
                storePixel(row.data() + i * bytesPerPixel, bytesPerPixel,
                           colours[from[surfaceX] != 0]);
            }
            builtFor = surfaceY;
        }
        std::memcpy(pixels + windowY * target.pitch + area.x * bytesPerPixel, row.data(),
                    row.size());
    }
    if (SDL_MUSTLOCK(&target)) {
        SDL_UnlockSurface(&target);
    }
    return area;
}

// Only the kind of display that is named is tried: SDL would otherwise try Wayland's default
// socket (whose library complains on standard error) and end on drivers that show nothing.
// A driver the user chose is left to SDL.
void chooseVideoDriver() {
    if (windowEnvironment::driverChosen()) {
        return;
    }
    const bool x11 = windowEnvironment::named("DISPLAY");
    const bool wayland = windowEnvironment::named("WAYLAND_DISPLAY");
    if (x11 != wayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
    }
}

// An X server reaps a closed connection in its own time: a connection made at once after
// another closed (the display probe's, then the window's own) is now and then refused, and SDL
// then says the driver is not available. A few short waits ride that out; a display that is
// really gone costs the waits once.
bool startVideo() {
    constexpr int tries = 4;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        if (attempt == tries) {
            return false;
        }
        SDL_Delay(static_cast<Uint32>(20 * attempt));
    }
}

}  // namespace

struct WindowDisplay::Window {
    SDL_Window* handle = nullptr;
    WindowKeyTranslator keys;
    WindowTone tone;
    bool exposed = false;
    bool resized = false;
    std::vector<std::uint8_t> row;  // one scaled row of window pixels
};

WindowDisplay::WindowDisplay() = default;

bool WindowDisplay::canOpenDisplay(std::string& why) {
    // Another window of this process holds the display open: it is there.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool driverChosen = windowEnvironment::driverChosen();
    if (!reachable() && !driverChosen) {
        why = "no graphical display is named (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    // Which display was meant, for the user: a stale DISPLAY is the common case.
    std::string named;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY", "SDL_VIDEODRIVER"}) {
        if (windowEnvironment::named(variable)) {
            named += std::string(named.empty() ? "" : ", ") + variable + "=" +
                     shownValue(std::getenv(variable));
        }
    }
    chooseVideoDriver();
    const bool opened = startVideo();
    const std::string driver =
        opened && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const std::string error = SDL_GetError();
    if (opened) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
    if (!opened) {
        why = "the graphical display " + named + " cannot be opened (SDL: " +
              (error.empty() ? std::string("no reason given") : shownValue(error)) + ")";
        return false;
    }
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        why = "the graphical display " + named + " cannot be opened (SDL started only its " +
              driver + " driver, which shows nothing)";
        return false;
    }
    return true;
}

WindowDisplay::~WindowDisplay() {
    restore();
}

bool WindowDisplay::start() {
    if (window_) {
        return true;
    }
    // The program handles its own signals; SDL would turn them into a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A tool that waits for keys must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Without a desktop, SDL would fall back to drivers that show nothing, and the program would
    // wait for keys that cannot come; SDL_VIDEODRIVER still lets a user choose one on purpose.
    const bool driverChosen = windowEnvironment::driverChosen();
    if (!reachable() && !driverChosen) {
        return false;
    }
    destroyWatch_.begin();
    chooseVideoDriver();
    if (!startVideo()) {
        destroyWatch_.stop();
        return false;
    }
    videoStarted_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        restore();
        return false;
    }
    // On X11 the window's pixels go straight to the server; SDL's default there would draw
    // them through OpenGL, which costs threads and processor time for every frame.
    if (driver == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    const int scale = startScale();
    SDL_Window* handle =
        SDL_CreateWindow("kitvu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         surfaceWidth * scale, surfaceHeight * scale, SDL_WINDOW_RESIZABLE);
    if (handle == nullptr || SDL_GetWindowSurface(handle) == nullptr) {
        if (handle != nullptr) {
            SDL_DestroyWindow(handle);
        }
        restore();
        return false;
    }
    SDL_SetWindowMinimumSize(handle, surfaceWidth, surfaceHeight);
    window_ = std::make_unique<Window>();
    window_->handle = handle;
    destroyWatch_.watch(handle);
    closed_ = false;
    shown_.showBlank();
    SDL_StartTextInput();
    drawAll();
    return true;
}

void WindowDisplay::restore() {
    if (window_) {
        window_->tone.stop();
        SDL_StopTextInput();
        SDL_DestroyWindow(window_->handle);
        window_.reset();
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
    // Only now: the last answers about a window that another client destroyed come in while
    // SDL closes the display.
    destroyWatch_.stop();
}

void WindowDisplay::present(const DisplaySurface& surface) {
    present(surface.pixels().data());
}

void WindowDisplay::present(const std::uint8_t* pixels) {
    if (!window_) {
        return;
    }
    pumpEvents();
    if (!destroyWatch_.destroyed()) {
        drawChanges(pixels);
    }
}

std::string WindowDisplay::pollKey() {
    if (window_) {
        pumpEvents();
        window_->tone.service();
        return window_->keys.take();
    }
    return "";
}

void WindowDisplay::waitForInput(double seconds) {
    if (!window_ || closed_ || !window_->keys.empty()) {
        return;
    }
    double timeout = std::max(0.0, seconds);
    if (window_->tone.open()) {
        const std::chrono::duration<double> untilClose =
            window_->tone.closeDue() - WindowTone::Clock::now();
        timeout = std::clamp(untilClose.count(), 0.0, timeout);
    }
    const int wait = posixIo::waitMilliseconds(timeout);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait) == 1) {
        handleEvent(event);
    }
    pumpEvents();
    window_->tone.service();
}

bool WindowDisplay::takePointer(Pointer& pointer) {
    if (window_) {
        pumpEvents();
    }
    if (pointers_.empty()) {
        return false;
    }
    pointer = pointers_.front();
    pointers_.pop_front();
    return true;
}

void WindowDisplay::notePointer(const Pointer& pointer) {
    // As many as keys may wait; a flood of wheel turns is not worth more.
    if (pointers_.size() < WindowKeyTranslator::capacity) {
        pointers_.push_back(pointer);
    }
}

bool WindowDisplay::inputEnded() const {
    return !window_ || (closed_ && window_->keys.empty());
}

void WindowDisplay::beep() {
    if (window_) {
        window_->tone.play();
    }
}

std::uint64_t WindowDisplay::nativeWindow() const {
    if (!window_) {
        return 0;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_->handle, &info) != SDL_TRUE) {
        return 0;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        return static_cast<std::uint64_t>(info.info.x11.window);
    }
#endif
    return 0;
}

void WindowDisplay::handleEvent(const SDL_Event& event) {
    Window& w = *window_;
    switch (event.type) {
        case SDL_KEYDOWN:
            w.keys.keyDown(event.key.keysym);
            break;
        case SDL_TEXTINPUT:
            w.keys.textInput(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // Touch comes as mouse presses too; only presses on the surface itself count.
            const SDL_Surface* target = SDL_GetWindowSurface(w.handle);
            if (target == nullptr) {
                break;
            }
            const Layout layout = layoutFor(target->w, target->h);
            const int x = event.button.x - layout.left;
            const int y = event.button.y - layout.top;
            if (x >= 0 && y >= 0 && x < surfaceWidth * layout.scale &&
                y < surfaceHeight * layout.scale) {
                Pointer click;
                click.x = x / layout.scale;
                click.y = y / layout.scale;
                click.button = event.button.button == SDL_BUTTON_LEFT     ? 1
                               : event.button.button == SDL_BUTTON_MIDDLE ? 2
                               : event.button.button == SDL_BUTTON_RIGHT  ? 3
                                                                          : 0;
                if (click.button != 0) {
                    notePointer(click);
                }
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.y != 0) {
                Pointer turn;
                turn.kind = Pointer::Kind::wheel;
                // Where the mouse is, in surface pixels, for what lies under the wheel.
                if (const SDL_Surface* target = SDL_GetWindowSurface(w.handle)) {
                    int mouseX = 0;
                    int mouseY = 0;
                    SDL_GetMouseState(&mouseX, &mouseY);
                    const Layout layout = layoutFor(target->w, target->h);
                    turn.x = (mouseX - layout.left) / std::max(layout.scale, 1);
                    turn.y = (mouseY - layout.top) / std::max(layout.scale, 1);
                }
                turn.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                             : event.wheel.y;
                notePointer(turn);
            }
            break;
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_SYSWMEVENT:
            // Destroyed by another client: as if the user had closed it.
            closed_ = closed_ || destroyWatch_.destroyed(event);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    w.exposed = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    w.resized = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void WindowDisplay::pumpEvents() {
    Window& w = *window_;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        handleEvent(event);
    }
    // Every event of a key press has been read by now, its text included.
    w.keys.flush();
    if (destroyWatch_.destroyed()) {
        // Nothing is drawn into a window that is gone.
        closed_ = true;
        w.resized = w.exposed = false;
        return;
    }
    if (w.resized) {
        drawAll();
    } else if (w.exposed) {
        SDL_UpdateWindowSurface(w.handle);
    }
    w.resized = false;
    w.exposed = false;
}

// Repaints the whole window from what it shows, bars included: at the start and after a resize,
// when the window surface is new.
void WindowDisplay::drawAll() {
    SDL_Surface* target = SDL_GetWindowSurface(window_->handle);
    if (target == nullptr) {
        return;
    }
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    paint(shown_.data(), *target, window_->row, 0, surfaceHeight, 0, surfaceWidth);
    SDL_UpdateWindowSurface(window_->handle);
}

// Takes over the changed pixels, one band of changed rows at a time, and sends only those
// bands to the screen. Nothing changed, nothing sent.
void WindowDisplay::drawChanges(const std::uint8_t* incoming) {
    SDL_Surface* target = SDL_GetWindowSurface(window_->handle);
    if (target == nullptr) {
        return;
    }
    std::vector<SDL_Rect> sent;
    int y = 0;
    while (y < surfaceHeight) {
        const auto rowDiffers = [&](int row) { return shown_.differs(incoming, row, 1); };
        if (!rowDiffers(y)) {
            ++y;
            continue;
        }
        const int top = y;
        int left = surfaceWidth;
        int right = 0;
        while (y < surfaceHeight && rowDiffers(y)) {
            const std::uint8_t* now = incoming + y * surfaceWidth;
            const std::uint8_t* was = shown_.data() + y * surfaceWidth;
            int first = 0;
            while (now[first] == was[first]) {
                ++first;
            }
            int last = surfaceWidth - 1;
            while (now[last] == was[last]) {
                --last;
            }
            left = std::min(left, first);
            right = std::max(right, last + 1);
            shown_.note(incoming, y, 1);
            ++y;
        }
        const SDL_Rect rect = paint(shown_.data(), *target, window_->row, top, y, left, right);
        if (rect.w > 0 && rect.h > 0) {
            sent.push_back(rect);
        }
    }
    if (!sent.empty()) {
        SDL_UpdateWindowSurfaceRects(window_->handle, sent.data(), static_cast<int>(sent.size()));
    }
}

}  // namespace kitvu
