#include "app/display_setup.h"

#include "platform/console_bell.h"
#include "platform/none_presenter.h"
#include "platform/terminal_display.h"
#include "platform/window_display.h"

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
    if (WindowDisplay::reachable()) {
        return DisplayChoice::window;
    }
    if (TerminalDisplay::reachable()) {
        return DisplayChoice::terminal;
    }
    return DisplayChoice::none;
}

}  // namespace

DisplaySetup setUpDisplay(const Options& options, Console& console) {
    switch (resolve(options.display)) {
        case DisplayChoice::window:
            return interactive(std::make_shared<WindowDisplay>());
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
        case DisplayChoice::none:
        case DisplayChoice::automatic:
            break;
    }
    return headless(console);
}

}  // namespace kitvu
