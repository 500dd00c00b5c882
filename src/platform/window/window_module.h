// The seam between the program and the window module, the shared object that holds the window
// presenter and everything it links (SDL2 and the many libraries that SDL2 brings). The program
// opens the module at run time only when it shows a window, so that headless and terminal runs
// load none of those libraries. The module's one C entry point hands over this table.
//
// Program and module are built from the same tree by the same compiler, so C++ types cross the
// seam as they are. What the module makes runs on the module's code, so the program never
// unloads a module once it has taken something from it.
#pragma once

#include <memory>

namespace kitvu {

class WindowDisplay;

struct WindowModule {
    // Raised with every change of this table, so that a program never drives a module left over
    // from another build.
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    // A window presenter, not started: it opens nothing until its start().
    std::shared_ptr<WindowDisplay> (*makeDisplay)() = nullptr;
};

// The name under which the module exports its entry point.
inline constexpr const char* windowModuleEntry = "kitvu_window_module";

}  // namespace kitvu

// The entry point: the module's table, the same one for the life of the process.
extern "C" __attribute__((visibility("default"))) const kitvu::WindowModule* kitvu_window_module();
