// The window as the program sees it: presenter, keyboard and bell over the window module's C
// table. Keys come as the module gives them; a click of the left button and the wheel come as
// pointer events, which become keys through the program's pointer keys, in the order they came.
#pragma once

#include <string>
#include <utility>

#include "platform/bell.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/window/window_module.h"

namespace kitvu {

class WindowPresenter final : public Presenter, public Keyboard, public Bell {
  public:
    explicit WindowPresenter(const kitvu_window_table& module) : module_(module) {}
    ~WindowPresenter() override { restore(); }
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    bool start() override;
    void present(const DisplaySurface& surface) override;
    void restore() override;
    bool isConsole() const override { return true; }

    std::string pollKey() override;
    void waitForInput(double seconds) override;
    bool inputEnded() const override;

    void setPointerKeys(PointerKeys keys) override { pointerKeys_ = std::move(keys); }

    void beep() override;

    // Why start() failed, for the user; "" before that.
    const std::string& problem() const { return problem_; }
    // The window's X11 id; 0 when not on X11 or not open.
    std::uint64_t nativeWindow() const;

  private:
    const kitvu_window_table& module_;
    kitvu_window* window_ = nullptr;
    std::string problem_;
    PointerKeys pointerKeys_;
};

}  // namespace kitvu
