#include "core/errors.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/display_ops.h"
#include "core/file_access.h"

namespace kitvu {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view moduleName = "KITVU   ";

// Where the failing step's code would lie; derived from the step so that the same failure
// always reads the same.
std::string codeAddress(std::int16_t step) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", 0x2B4F, (step * 16 + 0x0A) & 0xFFFF);
    return text;
}

}  // namespace

std::string_view errorMessage(std::int16_t number) {
    switch (number) {
        case 5:
            return "Illegal function call";
        case 52:
            return "Bad file name or number";
        case 53:
            return "File not found";
        case 55:
            return "File already open";
        case 57:
            return "Device I/O error";
        case 61:
            return "Disk full";
        case 63:
            return "Bad record number";
        case 64:
            return "Bad file name";
        case 67:
            return "Too many files";
        case 68:
            return "Device unavailable";
        case 70:
            return "Permission denied";
        case 71:
            return "Disk not ready";
        case 72:
            return "Disk-media error";
        case 75:
            return "Path/File access error";
        case 76:
            return "Path not found";
        default:
            return "Unprintable error";
    }
}

void raiseError(Program& p, std::int16_t number) {
    throw ProgramError{number, p.currentStep};
}

std::string formatReport(std::int16_t number, std::int16_t step) {
    std::string report;
    report += lineEnd;
    report += errorMessage(number);
    report += " in ";
    if (step != 0) {
        report += "line ";
        report += std::to_string(step);
        report += " of ";
    } else {
        report += "No line number in ";
    }
    report += "module ";
    report += moduleName;
    report += " at address ";
    report += codeAddress(step);
    report += lineEnd;
    return report;
}

namespace {

// Direct console output lands on the surface where the surface is the console.
bool consoleIsSurface(const Program& p) {
    return p.presenterStarted && p.host.presenter.isConsole() && !p.host.console.outputRedirected();
}

void writeDirect(Program& p, std::string_view bytes) {
    if (consoleIsSurface(p)) {
        p.screen.writeConsole(bytes);
    } else {
        p.host.console.writeStandardOutput(bytes);
    }
}

}  // namespace

void writeConsoleReport(Program& p, std::string_view bytes) {
    writeDirect(p, bytes);
    if (consoleIsSurface(p)) {
        p.consoleEcho += bytes;
    }
}

void reportError(Program& p, const ProgramError& error) {
    p.currentError = error.number;
    writeConsoleReport(p, formatReport(error.number, error.step));
    endProgram(p);
}

namespace {

// The "Hit any key" wait reads the same key source as the program; the end of that source
// ends the wait too.
void waitForAnyKey(Program& p) {
    Keyboard& keyboard = p.host.keyboard;
    // A brief pause first, so that keys still coming from the moment of the failure are
    // discarded with the rest rather than taken as the answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (!keyboard.pollKey().empty()) {
    }
    for (;;) {
        presentIfChanged(p);
        if (!keyboard.pollKey().empty() || keyboard.inputEnded()) {
            return;
        }
        keyboard.waitForInput(1.0);
    }
}

}  // namespace

void endProgram(Program& p) {
    closeAllFiles(p);
    if (p.currentError != 0 && !p.host.console.inputRedirected() &&
        !p.host.console.outputRedirected()) {
        writeDirect(p, std::string(lineEnd) + "Hit any key to return to system");
        waitForAnyKey(p);
        writeDirect(p, lineEnd);
    }
    if (p.host.atEnd) {
        p.host.atEnd(p.screen);
    }
    if (p.presenterStarted) {
        restoreScreenMode(p);
    }
    if (!p.consoleEcho.empty()) {
        p.host.console.writeStandardError(p.consoleEcho);
        p.consoleEcho.clear();
    }
    throw ProgramEnd{0};
}

}  // namespace kitvu
