#include "platform/web/web_display.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "display/display_surface.h"
#include "platform/web/web_keys.h"

namespace kitvu {

namespace {

constexpr int width = DisplaySurface::width;
constexpr int height = DisplaySurface::height;
// Colour 0 black, colour 1 white, as the canvas's RGBA bytes read in memory order.
constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;

// clang-format off
// The page's screen: its 2-D context and one ImageData that keeps every row shown.
EM_JS(int, kitvuCanvasStart, (), {
    const canvas = document.getElementById('screen');
    if (!canvas) {
        return 0;
    }
    const context = canvas.getContext('2d', {alpha : false});
    Module.kitvuScreen = {context : context, image : context.createImageData(640, 480)};
    return 1;
});

// Copies rows [firstRow, firstRow + rowCount) of the RGBA bytes and puts only them.
EM_JS(void, kitvuCanvasPutRows, (const void* rgba, int firstRow, int rowCount), {
    const screen = Module.kitvuScreen;
    const start = firstRow * 640 * 4;
    const end = start + rowCount * 640 * 4;
    screen.image.data.set(HEAPU8.subarray(rgba + start, rgba + end), start);
    screen.context.putImageData(screen.image, 0, 0, 0, firstRow, 640, rowCount);
});

// Tells the page that a frame is on the canvas (its first-frame mark, the benchmark).
EM_JS(void, kitvuFrameShown, (), {
    if (Module.onKitvuFrame) {
        Module.onKitvuFrame();
    }
});

// Sleeps for up to `milliseconds`, waking early when a key comes (kitvuWake). The page hears
// of each sleep: the screen then shows everything the program has done so far.
EM_ASYNC_JS(void, kitvuSleep, (int milliseconds), {
    if (Module.onKitvuSleep) {
        Module.onKitvuSleep();
    }
    await new Promise(function(resolve) {
        const timer = setTimeout(wake, milliseconds);
        function wake() {
            clearTimeout(timer);
            Module.kitvuWake = null;
            resolve();
        }
        Module.kitvuWake = wake;
    });
});

EM_JS(void, kitvuWake, (), {
    if (Module.kitvuWake) {
        Module.kitvuWake();
    }
});

// The PC speaker's bell: an 896 Hz square wave for 0.15 s, softened at both ends so that it
// does not click. Browsers allow sound only after a user gesture; a key press is one.
EM_JS(void, kitvuBeep, (), {
    try {
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) {
            return;
        }
        if (!Module.kitvuAudio) {
            Module.kitvuAudio = new AudioContext();
        }
        const audio = Module.kitvuAudio;
        if (audio.state == 'suspended') {
            audio.resume();
        }
        const tone = audio.createOscillator();
        const gain = audio.createGain();
        const now = audio.currentTime;
        tone.type = 'square';
        tone.frequency.value = 896;
        gain.gain.setValueAtTime(0, now);
        gain.gain.linearRampToValueAtTime(0.08, now + 0.004);
        gain.gain.setValueAtTime(0.08, now + 0.146);
        gain.gain.linearRampToValueAtTime(0, now + 0.15);
        tone.connect(gain);
        gain.connect(audio.destination);
        tone.start(now);
        tone.stop(now + 0.15);
    } catch (error) {
        // A page without sound keeps a silent bell.
    }
    if (Module.onKitvuBell) {
        Module.onKitvuBell();
    }
});

// 1 while the page sends a key of its own buttons (kitvu_page.js sendKey): those are the
// program's even where the browser keeps the same key from the keyboard (Ctrl+F, Ctrl+R).
EM_JS(int, kitvuKeyFromPage, (), { return Module.kitvuPageKey ? 1 : 0; });

// clang-format on

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* userData) {
    DomKeyEvent dom;
    dom.key = event->key;
    dom.code = event->code;
    dom.shift = event->shiftKey != 0;
    dom.ctrl = event->ctrlKey != 0;
    dom.alt = event->altKey != 0;
    dom.meta = event->metaKey != 0;
    if (browserKeepsKey(dom) && kitvuKeyFromPage() == 0) {
        return EM_FALSE;
    }
    std::string key = dosKeyOf(dom);
    if (key.empty()) {
        // Modifiers alone, the system's own keys: the browser keeps them.
        return EM_FALSE;
    }
    static_cast<WebDisplay*>(userData)->push(std::move(key));
    return EM_TRUE;
}

constexpr const char* canvasSelector = "#screen";

// The display of the run now going, for the page's pointer events.
WebDisplay* running = nullptr;

}  // namespace

WebDisplay::WebDisplay() : rgba_(width * height, black) {
    emscripten_set_keydown_callback(canvasSelector, this, EM_TRUE, onKeyDown);
    running = this;
}

WebDisplay::~WebDisplay() {
    emscripten_set_keydown_callback(canvasSelector, nullptr, EM_TRUE, nullptr);
    if (running == this) {
        running = nullptr;
    }
}

bool WebDisplay::start() {
    shown_.invalidate();
    return kitvuCanvasStart() != 0;
}

void WebDisplay::present(const DisplaySurface& surface) {
    const auto& pixels = surface.pixels();
    // Runs of changed rows, each put on its own: a blink changes a box's few rows only.
    int row = 0;
    while (row < height) {
        const auto rowChanged = [&](int y) { return shown_.differs(surface, y, 1); };
        if (!rowChanged(row)) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < height && rowChanged(row)) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(row) * width + x;
                rgba_[at] = pixels[at] != 0 ? white : black;
            }
            shown_.note(surface, row, 1);
            ++row;
        }
        kitvuCanvasPutRows(rgba_.data(), first, row - first);
    }
    shown_.frameDone();
    kitvuFrameShown();
}

std::string WebDisplay::pollKey() {
    if (keys_.empty()) {
        return "";
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void WebDisplay::waitForInput(double seconds) {
    if (!keys_.empty()) {
        return;
    }
    if (waitListener_) {
        waitListener_();
    }
    kitvuSleep(static_cast<int>(std::ceil(std::max(seconds, 0.0) * 1000.0)));
}

void WebDisplay::beep() {
    kitvuBeep();
}

bool WebDisplay::point(const PointerEvent& event) {
    std::string key = pointerKeys_ ? pointerKeys_(event) : std::string();
    if (key.empty()) {
        return false;
    }
    push(std::move(key));
    return true;
}

void WebDisplay::push(std::string key) {
    if (keys_.size() < capacity) {
        keys_.push_back(std::move(key));
    }
    kitvuWake();
}

}  // namespace kitvu

// The page's pointer: `kind` 0 a click or a tap, 1 the wheel or a swipe back, 2 on; x and y in
// pixels of the 640 x 480 screen. 1 when it stood for a key, so that the page keeps the event.
extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_pointer(int kind, int x, int y) {
    using Kind = kitvu::PointerEvent::Kind;
    if (kitvu::running == nullptr || kind < 0 || kind > 2) {
        return 0;
    }
    const Kind kinds[] = {Kind::press, Kind::scrollBack, Kind::scrollOn};
    return kitvu::running->point({kinds[kind], x, y}) ? 1 : 0;
}
