#include "app/display_setup.h"

#include "platform/console_bell.h"
#include "platform/none_presenter.h"
#if __has_include("platform/window_display.h")
#include "platform/window_display.h"
#define KITVU_HAVE_WINDOW 1
#endif
#if __has_include("platform/terminal_display.h")
#include "platform/terminal_display.h"
#define KITVU_HAVE_TERMINAL 1
#endif

namespace kitvu {

namespace {

struct Headless {
    explicit Headless(Console& console) : bell(console) {}
    NonePresenter presenter;
    ConsoleBell bell;
};

DisplaySetup headless(Console& console) {
    auto parts = std::make_shared<Headless>(console);
    DisplaySetup setup;
    setup.presenter = std::shared_ptr<Presenter>(parts, &parts->presenter);
    setup.bell = &parts->bell;
    setup.owner = parts;
    return setup;
}

template <typename Display>
DisplaySetup interactive(std::shared_ptr<Display> display) {
    DisplaySetup setup;
    setup.presenter = std::shared_ptr<Presenter>(display, static_cast<Presenter*>(display.get()));
    setup.keyboard = display.get();
    setup.bell = display.get();
    setup.owner = display;
    return setup;
}

DisplayChoice resolve(DisplayChoice choice) {
    if (choice != DisplayChoice::automatic) {
        return choice;
    }
#ifdef KITVU_HAVE_WINDOW
    if (WindowDisplay::reachable()) {
        return DisplayChoice::window;
    }
#endif
#ifdef KITVU_HAVE_TERMINAL
    if (TerminalDisplay::reachable()) {
        return DisplayChoice::terminal;
    }
#endif
    return DisplayChoice::none;
}

}  // namespace

DisplaySetup setUpDisplay(const Options& options, Console& console) {
    switch (resolve(options.display)) {
#ifdef KITVU_HAVE_WINDOW
        case DisplayChoice::window:
            return interactive(std::make_shared<WindowDisplay>());
#endif
#ifdef KITVU_HAVE_TERMINAL
        case DisplayChoice::terminal: {
            TerminalMode mode = TerminalMode::automatic;
            switch (options.terminal) {
                case TerminalChoice::kitty:
                    mode = TerminalMode::kitty;
                    break;
                case TerminalChoice::sixel:
                    mode = TerminalMode::sixel;
                    break;
                case TerminalChoice::cells:
                    mode = TerminalMode::cells;
                    break;
                case TerminalChoice::automatic:
                    break;
            }
            return interactive(std::make_shared<TerminalDisplay>(mode));
        }
#endif
        default:
            return headless(console);
    }
}

}  // namespace kitvu
