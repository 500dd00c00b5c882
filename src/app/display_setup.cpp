#include "app/display_setup.h"

#include "font/glyph_character_lookup.h"
#include "platform/headless/console_bell.h"
#include "platform/headless/none_presenter.h"
#include "platform/terminal/terminal_display.h"
#if KITVU_HAS_WINDOW
#include <array>

#include "platform/modules/window_loader.h"
#include "platform/modules/window_presenter.h"
#include "platform/places/module_places.h"
#include "platform/window/window_environment.h"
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

// No window to be had (a build without it, or its module missing): choosing it fails at the
// mode set, as a window that cannot open.
struct NoWindow final : Presenter {
    bool start() override { return false; }
    void present(const DisplaySurface&) override {}
    void restore() override {}
    bool isConsole() const override { return false; }
};

DisplaySetup unavailable(Console& console) {
    DisplaySetup setup = headless(console);
    auto presenter = std::make_shared<NoWindow>();
    setup.presenter = presenter;
    setup.owner = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
        setup.owner, presenter);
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

#if KITVU_HAS_WINDOW
// Why no window can be opened now, or "" when one can: the module is there and really opened
// the display. Asked once; the answer holds for the run.
const std::string& windowProblem() {
    static const std::string problem = [] {
        if (!windowEnvironment::displayNamed() && !windowEnvironment::driverChosen()) {
            // Nor is the window's package there, maybe: the user learns both at once.
            return std::string("no graphical display is reachable") +
                   (anyModuleThere(modulePlaces(windowModuleFile))
                        ? ""
                        : " (and the window needs the package kitvu-window)");
        }
        const auto& found = windowModule(modulePlaces(windowModuleFile));
        const kitvu_window_table* module = found.table;
        if (module == nullptr) {
            return found.problem;
        }
        std::array<char, 512> why{};
        return module->canOpenDisplay(why.data(), why.size()) == 1 ? std::string()
                                                                   : std::string(why.data());
    }();
    return problem;
}
#endif

DisplayChoice resolve(DisplayChoice choice) {
    if (choice != DisplayChoice::automatic) {
        return choice;
    }
#if KITVU_HAS_WINDOW
    // The display's name is looked at first, so that a run without one never opens the module;
    // a display that is named but cannot be opened (a stale DISPLAY) falls back like none.
    if (windowEnvironment::displayNamed() && windowProblem().empty()) {
        return DisplayChoice::window;
    }
#endif
    if (TerminalDisplay::reachable()) {
        return DisplayChoice::terminal;
    }
    return DisplayChoice::none;
}

}  // namespace

std::string displayUnavailable(DisplayChoice choice) {
    const char* instead =
        TerminalDisplay::reachable() ? "try --display=terminal" : "try --display=none";
    switch (choice) {
        case DisplayChoice::window:
#if KITVU_HAS_WINDOW
            if (!windowProblem().empty()) {
                return windowProblem() + "; " + instead;
            }
            return "";
#else
            return std::string("this kitvu is built without the window; ") + instead;
#endif
        case DisplayChoice::terminal:
            if (TerminalDisplay::reachable()) {
                return "";
            }
            return "no terminal is reachable (the program has no controlling terminal); try "
                   "--display=none";
        case DisplayChoice::none:
        case DisplayChoice::automatic:
            break;
    }
    return "";
}

DisplaySetup setUpDisplay(const Options& options, Console& console) {
    switch (resolve(options.display)) {
        case DisplayChoice::window:
#if KITVU_HAS_WINDOW
            if (const kitvu_window_table* module =
                    windowModule(modulePlaces(windowModuleFile)).table) {
                return interactive(std::make_shared<WindowPresenter>(*module));
            }
#endif
            return unavailable(console);
        case DisplayChoice::terminal:
            return interactive(
                std::make_shared<TerminalDisplay>(options.terminal, glyphCharacterByBytes()));
        case DisplayChoice::none:
        case DisplayChoice::automatic:
            break;
    }
    return headless(console);
}

}  // namespace kitvu
