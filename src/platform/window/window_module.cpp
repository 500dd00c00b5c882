// The window module's entry point; this file is built into the module alone.
#include "platform/window/window_module.h"

#include "platform/window/window_display.h"

namespace kitvu {
namespace {

std::shared_ptr<WindowDisplay> makeDisplay() {
    return std::make_shared<WindowDisplay>();
}

constexpr WindowModule module{WindowModule::currentVersion, &makeDisplay};

}  // namespace
}  // namespace kitvu

const kitvu::WindowModule* kitvu_window_module() {
    return &kitvu::module;
}
