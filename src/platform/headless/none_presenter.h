// The headless presenter: the surface is kept but shown nowhere (scripts, screenshots, CI).
#pragma once

#include "platform/presenter.h"

namespace kitvu {

class NonePresenter final : public Presenter {
  public:
    bool start() override { return true; }
    void present(const DisplaySurface&) override {}
    void restore() override {}
    bool isConsole() const override { return false; }
};

}  // namespace kitvu
