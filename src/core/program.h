// The context that every operation of the program takes: the shared state, the screen, the
// open files and the host. No globals: a test builds a Program on a fake host.
#pragma once

#include <cstdint>
#include <string>

#include "core/file_table.h"
#include "core/program_error.h"
#include "core/program_state.h"
#include "display/display_surface.h"
#include "platform/host.h"

namespace kitvu {

struct Program {
    explicit Program(Host& h) : host(h) {
        screen.setBell([this] { host.bell.beep(); });
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ProgramState state;
    DisplaySurface screen;
    FileTable files;
    Host& host;

    // A font found outside the current folder (an installed one), opened for reading only in
    // place of fontName; empty: fontName in the current folder, created when missing.
    std::string fontElsewhere;

    std::int16_t currentError = 0;  // 0 while no error has been reported
    std::int16_t currentStep = 0;   // see core/steps.h
    bool presenterStarted = false;  // the mode set ran and the display is not restored yet
    std::uint64_t presentedRevision = ~std::uint64_t{0};
    // The report as drawn on the surface, written to standard error once the display is back.
    std::string consoleEcho;
    // How the run ended, for the line that standard error gets once the display is back.
    bool selectionEnded = false;  // Esc ended the main loop
    std::string writtenName;      // the output file written, "" while none is
    // A line for standard error after the report, where a failure left something the user must
    // know of (a copy of the old output file), and that file: until the line is written, a
    // signal that ends the program writes it.
    std::string errorNote;
    std::string keptFile;
    std::int64_t writtenBytes = 0;
};

// Sets the current step for the life of a scope, for the location suffix of a report.
class StepScope {
  public:
    StepScope(Program& p, std::int16_t step) : p_(p), saved_(p.currentStep) {
        p.currentStep = step;
    }
    ~StepScope() { p_.currentStep = saved_; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

  private:
    Program& p_;
    std::int16_t saved_;
};

// Shows the surface when it changed since it was last shown.
void presentIfChanged(Program& p);

}  // namespace kitvu
