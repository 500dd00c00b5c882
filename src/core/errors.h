// Numbered errors, their report and the common end of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"

namespace kitvu {

// The fixed message of an error number, or "Unprintable error".
std::string_view errorMessage(std::int16_t number);

// Abandons the current step: throws ProgramError{number, p.currentStep}.
[[noreturn]] void raiseError(Program& p, std::int16_t number);

// The report's exact bytes: line end, message, location suffix, line end.
std::string formatReport(std::int16_t number, std::int16_t step);

// Writes the report and ends through endProgram; never returns.
[[noreturn]] void reportError(Program& p, const ProgramError& error);

// The line for the shell after a run without an error: the file written with its size, or why
// none was.
std::string endNote(const Program& p);

// The common end: closes all files, waits for a key after an error, restores the display, tells
// standard error what happened where the screen was a window or a terminal (the report's copy
// after an error, else endNote) and throws ProgramEnd with exit code 0.
[[noreturn]] void endProgram(Program& p);

// Direct console output of the report: drawn on the surface where it is the console, else
// written to standard output.
void writeConsoleReport(Program& p, std::string_view bytes);

}  // namespace kitvu
